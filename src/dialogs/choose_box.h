// The choose box: one button per player marked for display, Edit and Cancel,
// the option frames and the free text labels of the look file.
#ifndef VANTOREL_DIALOGS_CHOOSE_BOX_H_
#define VANTOREL_DIALOGS_CHOOSE_BOX_H_

#include <optional>
#include <string>
#include <vector>

#include "dialogs/option_choices.h"
#include "platform/platform.h"

struct LookSettings;
struct MessageTable;
struct RunState;

constexpr int kMaxChooseBoxPlayers = 10;

// Dialog results of the choose box: a chosen player ends it with its position
// in the player list (1 to 10); Cancel (also Escape and the system close
// command) and Edit end it with these.
constexpr int kChooseBoxCancel = 0;
constexpr int kChooseBoxEdit = -1;

// Control identifiers of the choose box.
enum : int {
  kChooseCancelId = 2,
  kChooseFirstPlayerId = 101,
  kChooseEditId = 116,
  kChooseFirstLabelId = 301,
};

// Shows the box. On a chosen player the run mode becomes its upper-cased
// section name and true is returned; Cancel, Edit and a missing player list
// end the run (false).
[[nodiscard]] bool runChooseBox(RunState& run);

// Applies the option choices to the loaded profile (nothing happens while
// none is made, as in direct runs).
void applyOptionChoices(RunState& run);

// The names (case kept) of the player sections marked with BUTTON_DISPLAY=1,
// in file order, a section listed once per such line, at most 10.
std::vector<std::string> collectChooseBoxPlayers(const std::vector<std::string>& lines);

// The whole box for these players on this work area: size, position, fonts,
// colours and every control in creation order.
DialogDescription describeChooseBox(const std::vector<std::string>& players,
                                    const LookSettings& look, const MessageTable& messages,
                                    const WorkArea& workArea);

// The box's answer to one user action with `playerCount` player buttons:
// option clicks change `options` and keep the box open; a player, Edit,
// Cancel or the close command end it.
std::optional<int> handleChooseBoxEvent(const DialogEvent& event, int playerCount,
                                        OptionChoices& options);

#endif  // VANTOREL_DIALOGS_CHOOSE_BOX_H_
