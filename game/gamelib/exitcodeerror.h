// gamelib/exitcodeerror.h
#pragma once
#include <cstdint>
#include <string>

namespace ZynLib {

// Records the text that the start-up error dialog shows in place of the text kept for the
// exit code; an empty text forgets it. Any thread before the dialog.
void SetStartupErrorText(const std::string& text);
const std::string& GetStartupErrorText();

// The dialog's message for an exit code: the recorded start-up error text when there is
// one, else the text kept for the code (a generic one for codes without their own), and
// the newest logged error as details when the log kept one.
std::string FormatExitCodeError(int32_t exitCode);

// Shows the start-up error box for an exit code and logs its message; the log is all that
// remains when no box can be shown (no display).
void ShowErrorForExitCode(int32_t exitCode);

}  // namespace ZynLib
