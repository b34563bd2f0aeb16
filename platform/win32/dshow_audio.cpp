#include "dshow_audio.h"

#include <windows.h>

#include <dshow.h>

#include <algorithm>
#include <cstdio>

#include "audio/mpeg_audio_sniff.h"
#include "message_map.h"

namespace tavrin::platform::win32 {

namespace {

// The null renderer of the DirectShow editing services (qedit).
const CLSID kClsidNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

template <class T>
void release_com(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

IPin* first_pin(IBaseFilter* filter, PIN_DIRECTION wanted) {
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir;
        if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == wanted) break;
        release_com(pin);
    }
    pins->Release();
    return pin;
}

std::string hresult_text(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

// Whether the file begins like an MP3 recording. DirectShow cannot say: the
// fallback into the null renderer takes any bytes as a stream and "plays"
// them against the clock.
bool looks_like_mpeg_audio(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool mpeg = audio::looks_like_mpeg_audio([file](std::uint64_t offset, std::span<std::uint8_t> into) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file, into.data(), static_cast<DWORD>(into.size()), &got, &at)) return std::size_t{0};
        return static_cast<std::size_t>(got);
    });
    CloseHandle(file);
    return mpeg;
}

}  // namespace

DirectShowAudioPlayer::~DirectShowAudioPlayer() { release(); }

void DirectShowAudioPlayer::release() {
    if (control_) control_->Stop();
    release_com(position_);
    release_com(control_);
    release_com(graph_);
    playing_ = false;
    silent_ = false;
}

void DirectShowAudioPlayer::set_file(const std::string& path) {
    release();
    path_ = path;
    last_position_ = 0.0;
    // The file is opened when it is named, as a media control opens its
    // file: building the graph takes a moment (much more under load), and
    // the start then costs the synchronizer's first tick nothing more.
    open_error_.reset();
    if (auto built = build_graph(); !built) {
        release();
        open_error_ = built.error();
    }
}

bool DirectShowAudioPlayer::render_silently(const std::wstring& path) {
    // A fresh graph: what a failed RenderFile left behind is of no use.
    release_com(graph_);
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph_))))
        return false;
    IBaseFilter* source = nullptr;
    IBaseFilter* sink = nullptr;
    IPin* out = nullptr;
    IPin* in = nullptr;
    bool ok = SUCCEEDED(graph_->AddSourceFilter(path.c_str(), L"source", &source)) &&
              SUCCEEDED(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                         reinterpret_cast<void**>(&sink))) &&
              SUCCEEDED(graph_->AddFilter(sink, L"null renderer")) && (out = first_pin(source, PINDIR_OUTPUT)) &&
              (in = first_pin(sink, PINDIR_INPUT)) && SUCCEEDED(graph_->Connect(out, in));
    release_com(in);
    release_com(out);
    release_com(sink);
    release_com(source);
    return ok;
}

Expected<void> DirectShowAudioPlayer::build_graph() {
    const std::u16string wide16 = to_utf16(path_);
    const std::wstring wide(wide16.begin(), wide16.end());
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return Error{"cannot open " + path_};
    if (!looks_like_mpeg_audio(wide)) return Error{path_ + ": not an MP3 recording"};
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph_));
    if (FAILED(hr)) return Error{"no DirectShow filter graph: " + hresult_text(hr)};
    hr = graph_->RenderFile(wide.c_str(), nullptr);
    if (FAILED(hr) || hr == VFW_S_AUDIO_NOT_RENDERED) {
        // The file may be fine and only the sound device missing.
        if (!render_silently(wide)) return Error{path_ + " cannot be played: " + hresult_text(hr)};
        silent_ = true;
    }
    if (FAILED(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_))) ||
        FAILED(graph_->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position_))))
        return Error{"the DirectShow graph has no controls"};
    // Some parsers take any bytes and then play nothing: a file with no
    // length is not audio.
    REFTIME length = 0;
    if (FAILED(position_->get_Duration(&length)) || !(length > 0))
        return Error{path_ + " is not audio"};
    return {};
}

Expected<void> DirectShowAudioPlayer::run() {
    if (playing_) return {};
    if (open_error_) return *open_error_;
    if (!graph_) {
        auto built = build_graph();
        if (!built) {
            release();
            return built;
        }
    }
    HRESULT hr = control_->Run();
    if (FAILED(hr)) {
        release();
        return Error{path_ + " cannot be played: " + hresult_text(hr)};
    }
    playing_ = true;
    return {};
}

Expected<double> DirectShowAudioPlayer::current_position() {
    if (!playing_ || !position_) return Error{"nothing is playing"};
    REFTIME now = 0;
    if (SUCCEEDED(position_->get_CurrentPosition(&now)) && now >= 0) last_position_ = std::max(last_position_, now);
    return last_position_;
}

}  // namespace tavrin::platform::win32
