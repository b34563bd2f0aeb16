#pragma once
// Readers for the small structures shared by many tags.
#include "parser/reader.h"
#include "parser/types.h"

namespace tavrin::swf {

Rect read_rect(Reader& r);
Matrix read_matrix(Reader& r);
ColorTransform read_cxform(Reader& r, bool with_alpha);
Rgba read_rgb(Reader& r);
Rgba read_rgba(Reader& r);

}  // namespace tavrin::swf
