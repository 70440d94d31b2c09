// GoogleTest's Notification for the MinGW-w64 toolchain's win32 thread
// model, which has no std::mutex or std::condition_variable for GoogleTest's
// own one. GoogleTest leaves it out where GTEST_HAS_NOTIFICATION_ is set;
// cmake/windows.cmake sets that and puts this header before every source of
// GoogleTest and of the tests built on it. Only GoogleTest's thread helpers
// use it.
#ifndef VANTOREL_CMAKE_GTEST_NOTIFICATION_WIN32_H_
#define VANTOREL_CMAKE_GTEST_NOTIFICATION_WIN32_H_

#ifdef __cplusplus
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace testing {
namespace internal {

// Lets a controller thread hold back the threads it starts until it
// notifies them: a manual-reset event.
class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing
#endif  // __cplusplus

#endif  // VANTOREL_CMAKE_GTEST_NOTIFICATION_WIN32_H_
