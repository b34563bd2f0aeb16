// Fonts for the Win32 text engine: the face asked for through GDI, or a
// stand-in, with its bytes handed to HarfBuzz, which shapes with them and
// gives the outlines that are drawn.
#include "text_engine.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "message_map.h"

namespace tavrin::platform::win32 {

namespace {

// Sizes are points at 96 dots per inch, the resolution the forms were laid out for.
double pixel_size(float points) { return std::max(1.0, static_cast<double>(points) * 96.0 / 72.0); }

bool same_face(const std::u16string& a, const wchar_t* b) {
    std::size_t n = std::wcslen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

// The Arabic faces that come with Windows; where the system has none of
// them, a face the program registered itself stands in (as on Linux, where
// the nearest installed Naskh face does).
bool windows_arabic_face(const std::string& face) {
    std::u16string f = to_utf16(face);
    for (const wchar_t* known :
         {L"Simplified Arabic", L"Traditional Arabic", L"Arabic Typesetting", L"Simplified Arabic Fixed"})
        if (same_face(f, known)) return true;
    return false;
}

std::u16string family_of(const std::vector<char>& bytes) {
    hb_blob_t* blob =
        hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    std::string name(256, '\0');
    unsigned len = static_cast<unsigned>(name.size());
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", -1), &len, name.data());
    name.resize(len);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return to_utf16(name);
}

// Whether the font maps the Arabic letters (a few, in their plain forms) to
// glyphs of their own.
bool has_arabic_letters(const std::vector<char>& bytes) {
    hb_blob_t* blob =
        hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    bool all = true;
    for (hb_codepoint_t letter : {0x0627u, 0x0628u, 0x0644u, 0x0647u, 0x064Eu}) {
        hb_codepoint_t glyph = 0;
        all = all && hb_font_get_nominal_glyph(font, letter, &glyph) && glyph != 0;
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return all;
}

// The font file's bytes, whole, of the font selected into `dc` (a font of
// a collection is read from the collection's start); nothing for a font
// without outlines.
std::vector<char> font_bytes(HDC dc) {
    std::vector<char> bytes;
    DWORD table = 0;
    DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    if (size == GDI_ERROR) {
        table = 0x66637474;  // 'ttcf'
        size = GetFontData(dc, table, 0, nullptr, 0);
    }
    if (size == GDI_ERROR || size == 0) return bytes;
    bytes.resize(size);
    if (GetFontData(dc, table, 0, bytes.data(), size) != size) bytes.clear();
    return bytes;
}

}  // namespace

TextEngine::TextEngine() : dc_(CreateCompatibleDC(nullptr)) {}

TextEngine::~TextEngine() {
    drop_fonts();
    DeleteDC(dc_);
}

void TextEngine::drop_fonts() {
    layouts_.clear();
    for (Font& f : fonts_) {
        hb_font_destroy(f.hb);
        DeleteObject(f.hfont);
    }
    fonts_.clear();
}

TextEngine::Font TextEngine::make_font(const FontSpec& spec) {
    Font f;
    f.spec = spec;
    f.em_px = pixel_size(spec.size_pt);
    std::u16string face = to_utf16(spec.face.empty() ? "Tahoma" : spec.face);
    auto create = [&](const std::u16string& name) {
        LOGFONTW lf{};
        lf.lfHeight = -static_cast<LONG>(std::lround(f.em_px));
        lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = spec.italic;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = ANTIALIASED_QUALITY;
        std::wcsncpy(lf.lfFaceName, reinterpret_cast<const wchar_t*>(name.c_str()), LF_FACESIZE - 1);
        return CreateFontIndirectW(&lf);
    };
    // The face asked for; for a missing Windows Arabic face the faces the
    // program registered; for a face whose outlines cannot
    // be read (a bitmap font such as MS Sans Serif), the common outline
    // faces. A candidate the system replaces with another face is passed
    // over, except the last, which is taken as the system gives it.
    std::vector<std::u16string> candidates{face};
    const bool arabic = windows_arabic_face(spec.face);
    if (arabic) {
        // Then the other faces that have the Arabic letters: not every
        // system has every Arabic face of Windows (Wine has none of them,
        // but sees the faces installed on its host, such as Amiri).
        candidates.insert(candidates.end(), added_families_.begin(), added_families_.end());
        for (const char16_t* other : {u"Traditional Arabic", u"Simplified Arabic", u"Arabic Typesetting", u"Amiri",
                                      u"Arial", u"Tahoma", u"Segoe UI"})
            candidates.emplace_back(other);
    }
    const std::size_t last_arabic = candidates.size();
    for (const char16_t* common : {u"Microsoft Sans Serif", u"Tahoma", u"Arial"}) candidates.emplace_back(common);
    std::vector<char> bytes;
    for (std::size_t i = 0; i < candidates.size() && bytes.empty(); ++i) {
        if (f.hfont) DeleteObject(f.hfont);
        f.hfont = create(candidates[i]);
        HGDIOBJ old = SelectObject(dc_, f.hfont);
        wchar_t got[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, got);
        if (same_face(candidates[i], got) || i + 1 == candidates.size()) bytes = font_bytes(dc_);
        SelectObject(dc_, old);
        // An Arabic face stands in only with the Arabic letters in it.
        if (arabic && i < last_arabic && !bytes.empty() && !has_arabic_letters(bytes)) bytes.clear();
    }

    hb_blob_t* blob =
        hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    f.hb = hb_font_create(hb_face);
    unsigned upem = std::max(1u, hb_face_get_upem(hb_face));
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
    f.scale = f.em_px / upem;
    hb_font_extents_t ext{};
    hb_font_get_h_extents(f.hb, &ext);
    f.ascent = ext.ascender * f.scale;
    f.line_height = (ext.ascender - ext.descender) * f.scale;
    if (f.line_height <= 0) {
        f.ascent = f.em_px * 0.9;
        f.line_height = f.em_px * 1.2;
    }
    return f;
}

TextEngine::Font& TextEngine::font_for(const FontSpec& spec) {
    for (Font& f : fonts_)
        if (f.spec == spec) return f;
    fonts_.push_back(make_font(spec));
    return fonts_.back();
}

int TextEngine::add_font_file(const std::string& path) {
    if (path.empty()) return 0;
    std::u16string wide = to_utf16(path);
    wchar_t full[MAX_PATH * 4] = {};
    if (!GetFullPathNameW(reinterpret_cast<const wchar_t*>(wide.c_str()), MAX_PATH * 4, full, nullptr)) return 0;
    int added = AddFontResourceW(full);
    if (added <= 0) return 0;
    // Remember the family, so that it can stand in for a missing Arabic face.
    HANDLE file = CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
            std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
            DWORD read = 0;
            if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                read == bytes.size()) {
                std::u16string family = family_of(bytes);
                if (!family.empty()) added_families_.push_back(family);
            }
        }
        CloseHandle(file);
    }
    // Fonts already chosen may have been stand-ins for the new one.
    drop_fonts();
    return added;
}

}  // namespace tavrin::platform::win32
