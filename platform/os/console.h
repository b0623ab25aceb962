#pragma once
// The console part of the os stand-in. The process's standard output is the console. Colour
// attributes use the Windows console bit layout (foreground 1 blue, 2 green, 4 red, 8 intensity;
// background 0x10 blue, 0x20 green, 0x40 red, 0x80 intensity) and become ANSI escapes only when
// standard output is a terminal, so a pipe or a log file never receives escape bytes.

#include <iosfwd>
#include <optional>
#include <string>

namespace os {

// Sets the colour of what is written next to standard output. Returns false when the change
// could not be written.
bool SetConsoleTextAttribute(unsigned short attribute);

// Whether standard output is a terminal. Tests may force the answer.
bool StdoutIsTerminal();
void ForceStdoutTerminal(std::optional<bool> isTerminal);

// Stands for the console's "press any key": waits for a key only when standard input and output
// are both terminals, otherwise returns at once. Never starts a shell.
void PauseForUser();

// One whitespace-delimited word from standard input, waiting until one is typed. The word is read
// whole however long it is; at the end of input (or after a read error) the answer is "" at once.
std::string ReadConsoleWord();
// Tests put a stream in place of standard input; nullptr puts standard input back.
void SetConsoleInput(std::istream* input);

// Counts calls to PauseForUser, so tests can see that a pause was asked for.
unsigned long PauseCount();

}  // namespace os
