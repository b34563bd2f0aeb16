#include "render/text_layout.h"

#include "render/html_runs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tavrin::swf {
namespace {

const Font* find_font(const Movie& movie, std::uint16_t id) {
    auto it = movie.dictionary.find(id);
    if (it == movie.dictionary.end()) return nullptr;
    auto* f = std::get_if<std::shared_ptr<const Font>>(&it->second);
    return f ? f->get() : nullptr;
}

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0x10000 && c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        if ((c >= 0xD800 && c < 0xE000) || c >= 0x110000) c = 0xFFFD;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Decodes UTF-8 leniently: a broken sequence stands for itself byte by byte.
std::vector<std::uint32_t> code_points(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size() && out.size() < kMaxGlyphsPerText;) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        std::uint32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
        bool ok = b < 0x80 || (extra > 0 && i + extra < s.size());
        for (int k = 1; ok && k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

namespace {

struct Metrics final {
    double scale = 0;                // text units per EM unit
    double ascent = 0, descent = 0;  // twips
};

Metrics metrics(const Font* font, double height) {
    Metrics m;
    if (font && !font->glyphs.empty()) {
        m.scale = height / font->em();
        m.ascent = font->ascent > 0 ? font->ascent * m.scale : height * 0.8;
        m.descent = font->descent > 0 ? font->descent * m.scale : height * 0.2;
    } else {
        m.ascent = height * 0.9;
        m.descent = height * 0.2;
    }
    return m;
}

// Advance of a glyph in twips: from the font's layout, or its outline's width.
double advance(const Font& font, std::size_t index, double scale) {
    if (index < font.advances.size()) return font.advances[index] * scale;
    const Rect& b = font.glyphs[index]->bounds;
    return (b.x_max > 0 ? b.x_max : font.em() / 3) * scale;
}

std::ptrdiff_t glyph_for(const Font& font, std::uint32_t code) {
    if (code > 0xFFFF) return -1;
    auto it = font.glyph_of_code.find(static_cast<std::uint16_t>(code));
    return it == font.glyph_of_code.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

// The embedded font a run of HTML asks for: the one named by its face (or
// the field's font's name) with its bold and italic, else the field's font.
const Font* font_for(const Movie& movie, const Font* field_font, const RunStyle& s) {
    if (!field_font) return nullptr;
    const std::string& name = s.face.empty() ? field_font->name : s.face;
    if (name == field_font->name && s.bold == field_font->bold && s.italic == field_font->italic) return field_font;
    for (const auto& [id, c] : movie.dictionary) {
        auto* f = std::get_if<std::shared_ptr<const Font>>(&c);
        if (f && !(*f)->glyphs.empty() && (*f)->name == name && (*f)->bold == s.bold && (*f)->italic == s.italic)
            return f->get();
    }
    return field_font;
}

struct Ch final {
    std::uint32_t c = 0;
    std::uint16_t style = 0;
};

class FieldLayout final {
public:
    FieldLayout(const EditText& f, const Font* font, bool kerning, const Movie& movie, const StyledText& text)
        : f_(f), text_(text) {
        // A field draws the font's outlines only when it asks for them;
        // otherwise the font names a device font.
        embedded_ = f.use_outlines && font && !font->glyphs.empty();
        for (const auto& s : text.styles) {
            const Font* run_font = embedded_ ? font_for(movie, font, s) : font;
            fonts_.push_back(run_font);
            metrics_.push_back(metrics(embedded_ ? run_font : nullptr, s.size));
        }
        field_metrics_ = metrics(embedded_ ? font : nullptr, f.height);
        kerning_ = kerning && embedded_;
        left_ = f.bounds.x_min + kFieldGutter + f.left_margin;
        right_ = f.bounds.x_max - kFieldGutter - f.right_margin;
        top_ = f.bounds.y_min + kFieldGutter;
        out_.field = &f;
    }

    TextLayout run() {
        std::vector<Ch> line;
        double line_width = 0;  // kept as the line grows, so that wrapping stays linear
        for (std::size_t i = 0; i < text_.codes.size(); ++i) {
            std::uint32_t c = text_.codes[i];
            if (c == '\n' || c == '\r') {
                finish_line(line, false);
                line_width = 0;
                continue;
            }
            Ch shown{f_.password ? '*' : c, text_.style[i]};
            line_width += char_width(shown) + (line.empty() ? 0 : kern(line.back(), shown));
            line.push_back(shown);
            if (f_.word_wrap && line_width > right_ - left_) {
                wrap(line);
                line_width = width(line);
            }
        }
        finish_line(line, false);
        return std::move(out_);
    }

private:
    double char_width(Ch ch) const {
        const Font* font = fonts_[ch.style];
        double size = text_.styles[ch.style].size;
        if (!embedded_) return size * (ch.c == ' ' ? 0.28 : 0.56);  // device text: an estimate for wrapping only
        auto g = glyph_for(*font, ch.c);
        return g < 0 ? 0 : advance(*font, static_cast<std::size_t>(g), metrics_[ch.style].scale);
    }
    // The font's kerning between two characters, in twips, when the field
    // asks for it and both are in the same font.
    double kern(Ch left, Ch right) const {
        if (!kerning_ || fonts_[left.style] != fonts_[right.style] || fonts_[right.style]->kerning.empty()) return 0;
        return fonts_[right.style]->kern(left.c, right.c) * metrics_[right.style].scale;
    }
    double width(const std::vector<Ch>& line) const {
        double w = 0;
        for (std::size_t i = 0; i < line.size(); ++i) w += char_width(line[i]) + (i ? kern(line[i - 1], line[i]) : 0);
        return w;
    }
    // Breaks the line at its last space (or before its last character).
    void wrap(std::vector<Ch>& line) {
        auto space = std::find_if(line.rbegin(), line.rend(), [](Ch ch) { return ch.c == ' '; });
        std::size_t cut = space == line.rend() ? line.size() - 1 : static_cast<std::size_t>(line.rend() - space);
        if (cut == 0) return;
        std::vector<Ch> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
        line.resize(space == line.rend() ? cut : cut - 1);
        finish_line(line, true);
        line = std::move(rest);
    }
    // A justified line that wrapped fills the field: its spaces widen. The
    // last line of a paragraph stays as it is. A line is as tall as its
    // tallest run; an empty one as the field's own size.
    void finish_line(std::vector<Ch>& line, bool wrapped) {
        Metrics lm = line.empty() ? field_metrics_ : Metrics{};
        for (Ch ch : line) {
            lm.ascent = std::max(lm.ascent, metrics_[ch.style].ascent);
            lm.descent = std::max(lm.descent, metrics_[ch.style].descent);
        }
        double baseline = top_ + lm.ascent;
        top_ = baseline + lm.descent + f_.leading;
        ++lines_;
        double w = width(line);
        // A negative indent pulls the first line left, but never past the gutter.
        double x = lines_ == 1 ? std::max(f_.bounds.x_min + kFieldGutter, left_ + f_.indent) : left_;
        // A line wider than the box starts at its left whatever the alignment.
        if (f_.align == Align::right) x = std::max(left_, right_ - w);
        if (f_.align == Align::center) x = std::max(left_, (left_ + right_ - w) / 2);
        double fill = wrapped && f_.align == Align::justify ? right_ - x : 0;
        if (embedded_) place_glyphs(line, x, baseline, fill > w ? fill - w : 0);
        else place_device(line, x, fill);
        line.clear();
    }
    void place_glyphs(const std::vector<Ch>& line, double x, double baseline, double extra) {
        auto spaces = std::count_if(line.begin(), line.end(), [](Ch ch) { return ch.c == ' '; });
        double widen = spaces ? extra / static_cast<double>(spaces) : 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i) x += kern(line[i - 1], line[i]);
            if (line[i].c == ' ') x += widen;
            const Font& font = *fonts_[line[i].style];
            auto g = glyph_for(font, line[i].c);
            if (g < 0) continue;
            double scale = metrics_[line[i].style].scale;
            Matrix m{scale, 0, 0, scale, x, baseline};
            out_.glyphs.push_back(
                {font.glyphs[static_cast<std::size_t>(g)].get(), m, text_.styles[line[i].style].color});
            x += advance(font, static_cast<std::size_t>(g), scale);
        }
    }
    // Device text is measured when it is drawn: the line's first run keeps
    // the edge it is aligned to, and each further run follows the one before.
    void place_device(const std::vector<Ch>& line, double x, double fill) {
        for (std::size_t begin = 0; begin < line.size();) {
            std::size_t end = begin;
            while (end < line.size() && line[end].style == line[begin].style) ++end;
            const RunStyle& s = text_.styles[line[begin].style];
            DeviceText t;
            for (std::size_t k = begin; k < end; ++k) append_utf8(t.utf8, line[k].c);
            t.align = f_.align == Align::justify ? Align::left : f_.align;
            t.x = t.align == Align::right ? right_ : t.align == Align::center ? (left_ + right_) / 2 : x;
            t.y = f_.bounds.y_min + kFieldGutter;
            t.line = lines_ - 1;
            t.leading = f_.leading;
            t.left = left_;
            t.size = s.size;
            t.color = s.color;
            t.justify_width = begin == 0 && end == line.size() ? fill : 0;
            t.follows = begin > 0;
            const Font* font = fonts_[line[begin].style];
            t.bold = s.bold || (font && font->bold);
            t.italic = s.italic || (font && font->italic);
            out_.device.push_back(std::move(t));
            begin = end;
        }
    }

    const EditText& f_;
    const StyledText& text_;
    std::vector<const Font*> fonts_;  // per style
    std::vector<Metrics> metrics_;    // per style
    Metrics field_metrics_;
    bool embedded_ = false, kerning_ = false;
    double left_ = 0, right_ = 0, top_ = 0;
    int lines_ = 0;
    TextLayout out_;
};

}  // namespace

TextLayout layout_static_text(const StaticText& text, const Movie& movie) {
    TextLayout out;
    std::size_t count = 0;
    for (const auto& rec : text.records) {
        const Font* font = find_font(movie, rec.font_id);
        if (!font) continue;
        double x = rec.x;
        for (const auto& g : rec.glyphs) {
            if (++count > kMaxGlyphsPerText) return out;
            if (g.index < font->glyphs.size()) {
                double s = rec.height / font->em();
                out.glyphs.push_back(
                    {font->glyphs[g.index].get(), text.matrix * Matrix{s, 0, 0, s, x, rec.y}, rec.color});
            } else if (font->glyphs.empty() && g.index < font->codes.size()) {
                DeviceText t;
                append_utf8(t.utf8, font->codes[g.index]);
                t.x = x;
                t.y = rec.y;
                t.size = rec.height;
                t.color = rec.color;
                t.bold = font->bold;
                t.italic = font->italic;
                out.device.push_back(std::move(t));
            }
            x += g.advance;
        }
    }
    // Device runs are in the text's own space too.
    if (!out.device.empty() && !(text.matrix == Matrix{}))
        for (auto& t : out.device) {
            double x = text.matrix.a * t.x + text.matrix.c * t.y + text.matrix.tx;
            double y = text.matrix.b * t.x + text.matrix.d * t.y + text.matrix.ty;
            t.x = x;
            t.y = y;
        }
    return out;
}

// A field shows at most kMaxGlyphsPerText characters: HTML past this many
// bytes is not read, so that a field of megabytes costs no more per render.
constexpr std::size_t kMaxHtmlBytes = 256u << 10;

TextLayout layout_edit_text(const EditText& field, const std::string& text, const Movie& movie) {
    const Font* font = field.font_id ? find_font(movie, field.font_id) : nullptr;
    RunStyle base;
    base.color = field.color;
    base.size = field.height;
    // HTML says itself what is bold or italic: outside <b> and <i> its text
    // is neither, whatever face the field was made with.
    if (font && !field.html) {
        base.bold = font->bold;
        base.italic = font->italic;
    }
    StyledText styled = field.html ? parse_html_runs(text.size() > kMaxHtmlBytes ? text.substr(0, kMaxHtmlBytes) : text,
                                                     base, kMaxGlyphsPerText)
                                   : plain_runs(code_points(text), base);
    if (field.max_length && styled.codes.size() > field.max_length) {
        styled.codes.resize(field.max_length);
        styled.style.resize(field.max_length);
    }
    return FieldLayout(field, font, field.html && html_asks_kerning(text), movie, styled).run();
}

bool html_asks_kerning(const std::string& html) {
    std::string lower(html.size(), ' ');
    std::transform(html.begin(), html.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    for (auto at = lower.find("kerning="); at != std::string::npos; at = lower.find("kerning=", at + 1)) {
        std::size_t v = at + 8;
        if (v < lower.size() && (lower[v] == '"' || lower[v] == '\'')) ++v;
        if (v < lower.size() && lower[v] == '1') return true;
    }
    return false;
}

std::string html_to_text(const std::string& html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            std::size_t end = html.find('>', i);
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            for (auto& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tag.rfind("br", 0) == 0 || tag == "/p") out += '\n';
            i = end + 1;
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<const char*, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
            bool done = false;
            for (const auto& [name, c] : kEntities) {
                std::string n = name;
                if (html.compare(i, n.size(), n) == 0) {
                    out += c;
                    i += n.size();
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        out += html[i++];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace tavrin::swf
