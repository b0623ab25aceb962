#pragma once
// Errors on screen: what the error stream writes (Lua errors with their file, line and
// traceback, ERROR reports) is drawn over the frame in the engine's own on-screen text, newest
// last, so a mistake is seen where the game is looked at instead of in a console full of start-up
// lines. An error and the lines that follow it until the next error make one entry; an entry
// made again is shown once with its count. The overlay closes on its key and opens again with the
// next error. The console and the error log are untouched: the overlay only listens, and an entry
// longer or wider than the screen is shown cut to it (the log has it whole).

#include <mutex>
#include <string>
#include <vector>

#include "platform/os/input.h"

class TextDrawC;

class ErrorOverlayC {
 public:
  struct EntryC {
    std::string text;  // its lines, joined by line ends
    unsigned count = 1;
  };

  // One line of the error stream; any thread.
  void AddLine(const std::string& line);
  // Drops every entry; the next error opens the overlay again.
  void Close();
  bool IsOpen();
  std::vector<EntryC> Entries();
  // Queues the entries that fit in a screen of the given size, newest at the bottom. The text is
  // made again only when an entry or the screen size changed.
  void QueueTexts(TextDrawC& texts, int screenWidth, int screenHeight);

 private:
  void EndPendingEntry();
  std::string ComposeText(int screenWidth, int screenHeight) const;

  std::mutex mutex_;
  std::vector<EntryC> entries_;
  std::string pending_;
  // Counts the changes of entries_; what QueueTexts last made, and for which entries and screen.
  unsigned long revision_ = 0;
  struct ShownC {
    unsigned long revision = 0;
    int screenWidth = -1, screenHeight = -1;
    std::string text;
  } shown_;
};

// The process-wide overlay, fed by the error stream while it is on ("showErrorsOnScreen").
ErrorOverlayC& GetErrorOverlay();
void SetErrorOverlayEnabled(bool on);
bool GetErrorOverlayEnabled();

// The key that closes the overlay (F5 is the engine's pause).
inline constexpr int kCloseErrorsKey = os::vk::kF6;

class InputDriverC;
// Once a frame, on the main thread before the screen pass: closes the overlay on a press of its
// key and queues it over the frame when open. Nothing when the overlay is off.
void RunErrorOverlay(InputDriverC& input, TextDrawC* texts, int screenWidth, int screenHeight);
