/*
 * Turns a text field's HTML into parallel vectors of code points and style indices in a single
 * scan. Plain text and decoded entities gather in a pending buffer that is flushed, in the style
 * on top of the tag stack, before every tag, so a tag changes only the characters after it.
 * Opening tags push a copy of the current style changed by their attributes, interned into a
 * shared table, and closing tags pop back to the nearest open tag of that name. Output stops at
 * the character cap, and trailing line breaks are trimmed.
 */
#include "render/html_runs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "render/text_layout.h"

namespace tavrin::swf {
namespace {

// Lowers byte by byte through unsigned char, which keeps std::tolower defined for bytes above 127;
// the length stays the same, so positions found in the result index the original too.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of `name="..."` (or single-quoted, or bare) inside a tag's text.
bool attribute(const std::string& tag, const std::string& name, std::string& value) {
    // `name` is matched in the lowered copy, so it must be given in lower case; the value is cut
    // from the original text and keeps its case.
    std::string low = lower(tag);
    for (std::size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
        // A match must follow whitespace, so `color` inside `bgcolor` is skipped.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(low[at - 1]))) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && tag[i] == ' ') ++i;
        // Without a quote the value ends at the next space or at the end: in `font size=12 face='A
        // B'`, size is `12` and face is `A B`.
        char quote = i < tag.size() && (tag[i] == '"' || tag[i] == '\'') ? tag[i++] : ' ';
        std::size_t end = tag.find(quote, i);
        value = tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
        return true;
    }
    return false;
}

bool parse_color(const std::string& v, Rgba& out) {
    // Needs a '#' and at least one hex digit; the low 24 bits give red, green and blue, and alpha
    // is left as it was: `#FF8000` gives 255, 128, 0.
    if (v.size() < 2 || v[0] != '#') return false;
    char* end = nullptr;
    unsigned long rgb = std::strtoul(v.c_str() + 1, &end, 16);
    if (end == v.c_str() + 1) return false;
    out.r = static_cast<std::uint8_t>(rgb >> 16);
    out.g = static_cast<std::uint8_t>(rgb >> 8);
    out.b = static_cast<std::uint8_t>(rgb);
    return true;
}

class HtmlReader final {
public:
    // Style 0 is `base`, and the bottom of the stack is a nameless entry for it that no closing
    // tag removes.
    HtmlReader(const RunStyle& base, std::size_t max_codes) : max_(max_codes) {
        out_.styles.push_back(base);
        stack_.push_back({"", 0});
    }

    StyledText read(const std::string& html) {
        for (std::size_t i = 0; i < html.size() && out_.codes.size() < max_;) {
            if (html[i] == '<') {
                std::size_t end = html.find('>', i);
                // A '<' with no '>' after it ends the reading and the rest is dropped.
                if (end == std::string::npos) break;
                // Pending text is emitted before the tag so it keeps the style that was in force
                // while it was read.
                flush();
                tag(html.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (html[i] == '&' && entity(html, i)) {
            } else {
                pending_ += html[i++];
            }
        }
        flush();
        // Trailing line breaks, such as a final </p> leaves, are dropped together with their
        // styles.
        while (!out_.codes.empty() && out_.codes.back() == '\n') {
            out_.codes.pop_back();
            out_.style.pop_back();
        }
        return std::move(out_);
    }

private:
    struct Open final {
        std::string name;
        std::uint16_t style = 0;
    };

    bool entity(const std::string& html, std::size_t& i) {
        // `&nbsp;` becomes an ordinary space.
        static const std::pair<const char*, char> kEntities[] = {{"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},
                                                                 {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
        for (const auto& [name, c] : kEntities) {
            std::string n = name;
            if (html.compare(i, n.size(), n) != 0) continue;
            pending_ += c;
            i += n.size();
            return true;
        }
        return false;
    }

    void tag(std::string text) {
        // `<br>`, `</br>` and `<br/>` all break the line, as the name is the run of letters and
        // digits after an optional '/'.
        bool closing = !text.empty() && text[0] == '/';
        std::string body = closing ? text.substr(1) : text;
        std::size_t name_end = 0;
        while (name_end < body.size() && std::isalnum(static_cast<unsigned char>(body[name_end]))) ++name_end;
        std::string name = lower(body.substr(0, name_end));
        if (name == "br") return newline();
        if (closing) return close(name);
        // Tags that set nothing here (p, u, textformat, li, span, a) still push an unchanged copy,
        // so their closing tags have an entry to pop.
        if (name == "b" || name == "i" || name == "font" || name == "p" || name == "u" || name == "textformat" ||
            name == "li" || name == "span" || name == "a")
            open(name, body);
    }

    void open(const std::string& name, const std::string& body) {
        RunStyle s = out_.styles[stack_.back().style];
        if (name == "b") s.bold = true;
        if (name == "i") s.italic = true;
        if (name == "font") {
            std::string v;
            if (attribute(body, "color", v)) parse_color(v, s.color);
            if (attribute(body, "size", v)) {
                double px = std::atof(v.c_str());
                bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
                // A signed size is in pixels added to the current one: at 240 twips, `+2` gives 12
                // + 2 = 14, stored as 280; a size outside 0 to 10000 pixels leaves the style as it
                // was.
                double size = relative ? s.size / 20 + px : px;
                if (size > 0 && size < 10000) s.size = size * 20;
            }
            if (attribute(body, "face", v)) s.face = v;
        }
        // Past kMaxTagDepth the tag is not pushed, so the text inside it keeps the enclosing
        // style.
        if (stack_.size() < kMaxTagDepth) stack_.push_back({name, intern(s)});
    }

    void close(const std::string& name) {
        // A </p> breaks the line even when no <p> is open.
        if (name == "p") newline();
        // Searches from the top and drops the match with every tag above it, so misnested tags
        // close together; index 0 is never reached.
        for (std::size_t k = stack_.size(); k-- > 1;) {
            if (stack_[k].name != name) continue;
            stack_.resize(k);
            return;
        }
    }

    std::uint16_t intern(const RunStyle& s) {
        // Equal styles share one index, found by a linear search.
        auto it = std::find(out_.styles.begin(), out_.styles.end(), s);
        if (it != out_.styles.end()) return static_cast<std::uint16_t>(it - out_.styles.begin());
        // When the table is full, the new style gives way to the current one.
        if (out_.styles.size() >= kMaxRunStyles) return stack_.back().style;
        out_.styles.push_back(s);
        return static_cast<std::uint16_t>(out_.styles.size() - 1);
    }

    void newline() {
        flush();
        push('\n');
    }

    void push(std::uint32_t c) {
        // `codes` and `style` only ever grow together, so they stay the same length.
        if (out_.codes.size() >= max_) return;
        out_.codes.push_back(c);
        out_.style.push_back(stack_.back().style);
    }

    void flush() {
        if (pending_.empty()) return;
        // Every code point takes the style on top of the stack at this moment.
        for (auto c : code_points(pending_)) push(c);
        pending_.clear();
    }

    std::size_t max_;
    StyledText out_;
    // Open tags, innermost last; never empty.
    std::vector<Open> stack_;
    // Text read but not yet emitted.
    std::string pending_;
};

}  // namespace

StyledText parse_html_runs(const std::string& html, const RunStyle& base, std::size_t max_codes) {
    return HtmlReader(base, max_codes).read(html);
}

// Every character gets style 0, the base.
StyledText plain_runs(const std::vector<std::uint32_t>& codes, const RunStyle& base) {
    StyledText out;
    out.styles.push_back(base);
    out.codes = codes;
    out.style.assign(codes.size(), 0);
    return out;
}

}  // namespace tavrin::swf
