// The command sets of the file, search and edit panels (and the others of the row that this
// file grows with), each command bound to the controller operation it stands for. GUI thread
// only.
#pragma once

#include "operator/panels/edit_panel.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/panel_context.h"
#include "operator/panels/search_panel.h"

class Heart;

FileCommands file_commands(Heart& h);
SearchCommands search_commands(Heart& h);
EditCommands edit_commands(Heart& h);
CandyCommands candy_commands(Heart& h);
FontCommands font_commands(Heart& h);
// Without on_top_changed, which belongs to the main window.
OptionsCommands options_commands(Heart& h);
// Binds the command sets above into the context.
void bind_row_commands(PanelContext& ctx, Heart& h);
