// The four choices of the choose box's option frames. Each is numbered by
// its option's place in the frame (the first option is 0, except in the
// writing mode frame, where 0 stands for no choice at all); the simulator's
// transcript prints these numbers.
#ifndef VANTOREL_DIALOGS_OPTION_CHOICES_H_
#define VANTOREL_DIALOGS_OPTION_CHOICES_H_

// The writing mode: none without the box (the section's WRITINGMODE
// stands), else a new playlist or the new files added to the old one.
enum class WritingModeChoice : int { None = 0, New = 1, Add = 2 };
// The files: those that pass the player's filter, or all of them.
enum class FilterChoice : int { PlayerFilter = 0, AllFiles = 1 };
// The order of the entries: as selected, or shuffled.
enum class OrderChoice : int { AsSelected = 0, Shuffled = 1 };
// The player's window: as the section's WINDOWSTATE sets it, minimized or
// normal.
enum class WindowChoice : int { AsSet = 0, Minimized = 1, Normal = 2 };

struct OptionChoices {
  WritingModeChoice writingMode = WritingModeChoice::None;
  FilterChoice filter = FilterChoice::PlayerFilter;
  OrderChoice shuffle = OrderChoice::AsSelected;
  WindowChoice window = WindowChoice::AsSet;
};

#endif  // VANTOREL_DIALOGS_OPTION_CHOICES_H_
