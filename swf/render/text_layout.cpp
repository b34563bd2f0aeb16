#include "render/text_layout.h"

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

class FieldLayout final {
public:
    FieldLayout(const EditText& f, const Font* font, bool kerning)
        : f_(f), font_(font), m_(metrics(f.use_outlines ? font : nullptr, f.height)) {
        // A field draws the font's outlines only when it asks for them;
        // otherwise the font names a device font.
        embedded_ = f.use_outlines && font && !font->glyphs.empty();
        kerning_ = kerning && embedded_ && !font->kerning.empty();
        left_ = f.bounds.x_min + kFieldGutter + f.left_margin;
        right_ = f.bounds.x_max - kFieldGutter - f.right_margin;
        out_.field = &f;
    }

    TextLayout run(const std::vector<std::uint32_t>& text) {
        std::vector<std::uint32_t> line;
        double line_width = 0;  // kept as the line grows, so that wrapping stays linear
        for (std::uint32_t c : text) {
            if (c == '\n' || c == '\r') {
                finish_line(line, false);
                line_width = 0;
                continue;
            }
            std::uint32_t shown = f_.password ? '*' : c;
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
    double char_width(std::uint32_t c) const {
        if (!embedded_) return f_.height * (c == ' ' ? 0.28 : 0.56);  // device text: an estimate for wrapping only
        auto g = glyph_for(*font_, c);
        return g < 0 ? 0 : advance(*font_, static_cast<std::size_t>(g), m_.scale);
    }
    // The font's kerning between two characters, in twips, when the field asks for it.
    double kern(std::uint32_t left, std::uint32_t right) const {
        return kerning_ ? font_->kern(left, right) * m_.scale : 0;
    }
    double width(const std::vector<std::uint32_t>& line) const {
        double w = 0;
        for (std::size_t i = 0; i < line.size(); ++i) w += char_width(line[i]) + (i ? kern(line[i - 1], line[i]) : 0);
        return w;
    }
    // Breaks the line at its last space (or before its last character).
    void wrap(std::vector<std::uint32_t>& line) {
        auto space = std::find(line.rbegin(), line.rend(), ' ');
        std::size_t cut = space == line.rend() ? line.size() - 1 : static_cast<std::size_t>(line.rend() - space);
        if (cut == 0) return;
        std::vector<std::uint32_t> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
        line.resize(space == line.rend() ? cut : cut - 1);
        finish_line(line, true);
        line = std::move(rest);
    }
    // A justified line that wrapped fills the field: its spaces widen. The
    // last line of a paragraph stays as it is.
    void finish_line(std::vector<std::uint32_t>& line, bool wrapped) {
        double baseline = f_.bounds.y_min + kFieldGutter + m_.ascent + lines_ * (m_.ascent + m_.descent + f_.leading);
        ++lines_;
        double w = width(line);
        double x = left_ + (lines_ == 1 ? f_.indent : 0);
        // A line wider than the box starts at its left whatever the alignment.
        if (f_.align == Align::right) x = std::max(left_, right_ - w);
        if (f_.align == Align::center) x = std::max(left_, (left_ + right_ - w) / 2);
        double fill = wrapped && f_.align == Align::justify ? right_ - x : 0;
        if (embedded_) place_glyphs(line, x, baseline, fill > w ? fill - w : 0);
        else place_device(line, x, fill);
        line.clear();
    }
    void place_glyphs(const std::vector<std::uint32_t>& line, double x, double baseline, double extra) {
        auto spaces = std::count(line.begin(), line.end(), std::uint32_t{' '});
        double widen = spaces ? extra / static_cast<double>(spaces) : 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i) x += kern(line[i - 1], line[i]);
            if (line[i] == ' ') x += widen;
            auto g = glyph_for(*font_, line[i]);
            if (g < 0) continue;
            Matrix m{m_.scale, 0, 0, m_.scale, x, baseline};
            out_.glyphs.push_back({font_->glyphs[static_cast<std::size_t>(g)].get(), m, f_.color});
            x += advance(*font_, static_cast<std::size_t>(g), m_.scale);
        }
    }
    // Device text is measured when it is drawn: the run keeps the edge it is aligned to.
    void place_device(const std::vector<std::uint32_t>& line, double x, double fill) {
        DeviceText t;
        for (auto c : line) append_utf8(t.utf8, c);
        if (t.utf8.empty()) return;
        t.align = f_.align == Align::justify ? Align::left : f_.align;
        t.x = t.align == Align::right ? right_ : t.align == Align::center ? (left_ + right_) / 2 : x;
        t.y = f_.bounds.y_min + kFieldGutter;
        t.line = lines_ - 1;
        t.leading = f_.leading;
        t.left = left_;
        t.size = f_.height;
        t.color = f_.color;
        t.justify_width = fill;
        if (font_) {
            t.bold = font_->bold;
            t.italic = font_->italic;
        }
        out_.device.push_back(std::move(t));
    }

    const EditText& f_;
    const Font* font_;
    Metrics m_;
    bool embedded_ = false, kerning_ = false;
    double left_ = 0, right_ = 0;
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
    std::string shown =
        field.html ? html_to_text(text.size() > kMaxHtmlBytes ? text.substr(0, kMaxHtmlBytes) : text) : text;
    if (field.max_length && shown.size() > field.max_length) shown.resize(field.max_length);
    return FieldLayout(field, font, field.html && html_asks_kerning(text)).run(code_points(shown));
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
