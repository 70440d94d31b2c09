// The real Windows machine: every Platform operation done with the Win32
// ANSI API, and the modal dialogs drawn from their descriptions with plain
// windows and the system's standard controls.
#ifndef VANTOREL_PLATFORM_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_PLATFORM_WIN32_H_

#include "platform/platform.h"

struct Win32Platform : Platform {
  std::string programFilePath() override;
  std::optional<std::string> readRegistryText(const std::string& key,
                                              const std::string& value) override;
  std::optional<std::string> windowsFolder() override;
  std::optional<std::string> systemFolder() override;
  std::string commandLine() override;

  std::vector<std::string> listFolder(const std::string& mask, bool allEntries) override;
  std::optional<uint32_t> attributes(const std::string& path) override;
  bool clearAttributes(const std::string& path) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;

  int messageBox(const std::string& text, const std::string& title, int style) override;
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override;
  WorkArea workArea() override;

  bool startProcess(const std::string& commandLine, int showState) override;
  std::u16string toUtf16(const std::string& text) override;
  uint32_t timeOfDay() override;
};

#endif  // VANTOREL_PLATFORM_PLATFORM_WIN32_H_
