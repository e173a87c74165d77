// GlyphFont. (Placeholder.)
#include "GlyphFont.h"

Font *LoadFont(const char *) { return nullptr; }
Font *SetFontColor(Font *, Uint8, Uint8, Uint8) { return nullptr; }
void SetCurrentFont(Font *) {}
