// The four choices of the choose box's option frames.
#ifndef VANTOREL_DIALOGS_OPTION_CHOICES_H_
#define VANTOREL_DIALOGS_OPTION_CHOICES_H_

struct OptionChoices {
  int writingMode = 0;  // 0 without the box; 1 first option, 2 second
  int filter = 0;       // 1: ignore the player's filter
  int shuffle = 0;      // 1: shuffle the playlist entries
  int window = 0;       // 1 minimized, 2 normal
};

#endif  // VANTOREL_DIALOGS_OPTION_CHOICES_H_
