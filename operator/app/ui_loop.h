// The user-interface loop: builds the main window, runs the event loop and, after a language
// switch, builds everything again with the new texts, keeping the document and the cursor.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

class Heart;

// Runs h until the operator quits; open: files to open once the first window is up. 0.
int run_user_interface(Heart& h, const std::vector<std::string>& open);
