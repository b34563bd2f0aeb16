/*
 * Reads and writes LRC timing files. ParseLrc walks the text line by line, taking each bracketed
 * tag at the start of a line: TagTime turns a tag into a row time, and OffsetMs reads [offset:],
 * where the last one seen wins. Other tags and any text after the tags are skipped. The count,
 * offset and order are checked only after the whole file is read, so an offset line anywhere
 * applies to every row. WriteLrc goes the other way, using Stamp and WholeStamp to format the
 * times.
 */
#include "recitation/lrc.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavrin::saver {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// "mm:ss", "mm:ss.x..." or "mm:ss:xx" inside the brackets; nothing when the
// tag is not a time.
std::optional<double> TagTime(std::string_view tag) {
    std::size_t i = 0;
    double minutes = 0;
    std::size_t n = 0;
    // Minutes take up to four digits, seconds two, and the fraction three. "01:23.45" gives 60 +
    // 23 + 0.4 + 0.05 = 83.45, and "01:23:45" gives the same, because the third field is read as a
    // fraction.
    for (; i < tag.size() && digit(tag[i]) && n < 4; ++i, ++n) minutes = minutes * 10 + (tag[i] - '0');
    if (n == 0 || i >= tag.size() || tag[i] != ':') return std::nullopt;
    ++i;
    double seconds = 0;
    n = 0;
    for (; i < tag.size() && digit(tag[i]) && n < 2; ++i, ++n) seconds = seconds * 10 + (tag[i] - '0');
    if (n == 0) return std::nullopt;
    if (i < tag.size() && (tag[i] == '.' || tag[i] == ':')) {
        ++i;
        double scale = 0.1;
        n = 0;
        for (; i < tag.size() && digit(tag[i]) && n < 3; ++i, ++n, scale /= 10) seconds += (tag[i] - '0') * scale;
        if (n == 0) return std::nullopt;
    }
    // Anything left over, such as a fourth fraction digit or trailing text, means the tag is not a
    // time.
    if (i != tag.size()) return std::nullopt;
    return minutes * 60 + seconds;
}

// "[offset:+250]": milliseconds, with an optional sign.
std::optional<double> OffsetMs(std::string_view tag) {
    constexpr std::string_view kName = "offset:";
    if (tag.substr(0, kName.size()) != kName) return std::nullopt;
    tag.remove_prefix(kName.size());
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    double sign = 1;
    if (!tag.empty() && (tag.front() == '+' || tag.front() == '-')) {
        sign = tag.front() == '-' ? -1 : 1;
        tag.remove_prefix(1);
    }
    // At most nine digits. "offset: -250" gives -250, the leading spaces having been skipped.
    if (tag.empty() || tag.size() > 9) return std::nullopt;
    double ms = 0;
    for (char c : tag) {
        if (!digit(c)) return std::nullopt;
        ms = ms * 10 + (c - '0');
    }
    return sign * ms;
}

Error Refused(const std::string& why) { return Error{why}; }

}  // namespace

Expected<std::vector<double>> ParseLrc(std::string_view text, int rows) {
    if (text.size() > kMaxLrcBytes) return Refused("larger than a timing file can be");
    // A UTF-8 byte-order mark is dropped before the first tag is looked for.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<double> times;
    double offset_ms = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Lines end at '\n'. A '\r' before it stays in the line's text, which is never read.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Every tag at the start of the line: a line may carry several times.
        while (!line.empty() && line.front() == '[') {
            std::size_t close = line.find(']');
            // A tag with no closing bracket ends the tags of that line.
            if (close == std::string_view::npos) break;
            std::string_view tag = line.substr(1, close - 1);
            line.remove_prefix(close + 1);
            if (auto t = TagTime(tag)) {
                // Refusal comes at the first tag past `rows`, without reading the rest of the
                // file.
                if (static_cast<int>(times.size()) == rows)
                    return Refused("more than " + std::to_string(rows) + " time tags");
                times.push_back(*t);
            } else if (auto ms = OffsetMs(tag)) {
                offset_ms = *ms;
            }
        }
    }
    if (static_cast<int>(times.size()) != rows)
        return Refused(std::to_string(times.size()) + " time tags, not " + std::to_string(rows));
    for (std::size_t i = 0; i < times.size(); ++i) {
        // An offset of +250 moves each row 0.25 s earlier, so a first row at 0.10 becomes -0.15
        // and is refused just below.
        times[i] -= offset_ms / 1000.0;
        if (times[i] < 0) return Refused("row " + std::to_string(i) + " starts before the recording");
        if (i > 0 && times[i] < times[i - 1]) return Refused("row " + std::to_string(i) + " goes back in time");
    }
    return times;
}

namespace {

std::string Stamp(double seconds) {
    // Rounds to centiseconds and clamps at 0. For example, 83.456 s becomes 8346 centiseconds,
    // written as "01:23.46".
    long centis = std::lround(std::max(0.0, seconds) * 100);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld.%02ld", centis / 6000, centis / 100 % 60, centis % 100);
    return buf;
}

std::string WholeStamp(double seconds) {
    // Whole seconds only: 125.6 rounds to 126 and is written as "02:06".
    long whole = std::lround(std::max(0.0, seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", whole / 60, whole % 60);
    return buf;
}

}  // namespace

std::string WriteLrc(const std::vector<double>& seconds, const std::vector<std::string>& texts, double length_seconds,
                     std::string_view made_by) {
    std::string out = "[length:" + WholeStamp(length_seconds) + "]\n";
    out += "[re:" + std::string(made_by) + "]\n";
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        out += "[" + Stamp(seconds[i]) + "]";
        // A row with no text gets a bare time tag.
        if (i < texts.size()) out += texts[i];
        out += "\n";
    }
    return out;
}

}  // namespace tavrin::saver
