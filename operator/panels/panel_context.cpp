/*
 * Looks up a panel's text in the language table of its context.
 */
#include "operator/panels/panel_context.h"

#include "operator/settings/lang_table.h"

const char* tr(const PanelContext& ctx, const char* english) {
    return tr(ctx.lang, english);
}
