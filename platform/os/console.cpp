/*
 * Writes colour changes to standard output as ANSI escapes, pauses for the user and reads words
 * from the console. Tests can replace the state each of these depends on: gForcedTerminal
 * overrides the terminal check, gConsoleInput replaces standard input, and gPauseCount counts
 * pauses.
 */
#include "platform/os/console.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>

namespace os {
namespace {

std::optional<bool> gForcedTerminal;
std::atomic<unsigned long> gPauseCount{0};
std::istream* gConsoleInput = nullptr;

int AnsiColourIndex(bool red, bool green, bool blue) {
  return (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0);
}

// Windows bits become ANSI colour indexes, whose order is red 1, green 2, blue 4. For example,
// attribute 0x1E (red, green and intensity on blue) gives foreground 93 and background 44, written
// as ESC[0;93;44m.
std::string AttributeToAnsi(unsigned short attribute) {
  if (attribute == 7) return "\x1b[0m";  // the console's normal white on black
  int fg = AnsiColourIndex(attribute & 0x4, attribute & 0x2, attribute & 0x1);
  int bg = AnsiColourIndex(attribute & 0x40, attribute & 0x20, attribute & 0x10);
  int fgCode = (attribute & 0x8) ? 90 + fg : 30 + fg;
  int bgCode = (attribute & 0x80) ? 100 + bg : 40 + bg;
  return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

}  // namespace

bool StdoutIsTerminal() {
  if (gForcedTerminal) return *gForcedTerminal;
  return isatty(STDOUT_FILENO) == 1;
}

void ForceStdoutTerminal(std::optional<bool> isTerminal) { gForcedTerminal = isTerminal; }

bool SetConsoleTextAttribute(unsigned short attribute) {
  if (!std::cout.good()) return false;
  // Not a terminal: nothing is written, and the change still counts as made.
  if (!StdoutIsTerminal()) return true;
  std::cout << AttributeToAnsi(attribute);
  return std::cout.good();
}

void PauseForUser() {
  // Counted before the terminal check, so a pause asked for without a terminal still shows in
  // PauseCount.
  ++gPauseCount;
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return;
  std::cout << "Press any key to continue . . ." << std::flush;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

std::string ReadConsoleWord() {
  std::istream& input = gConsoleInput != nullptr ? *gConsoleInput : std::cin;
  // A failed stream stays failed, so the end of input answers at once every later time too.
  std::string word;
  if (!(input >> word)) return "";
  return word;
}

void SetConsoleInput(std::istream* input) { gConsoleInput = input; }

unsigned long PauseCount() { return gPauseCount.load(); }

}  // namespace os
