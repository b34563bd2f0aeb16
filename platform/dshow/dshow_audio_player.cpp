#include "dshow/dshow_audio_player.h"

#include <windows.h>

#include <dshow.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "audio/length_counter.h"
#include "audio/mpeg_audio_sniff.h"
#include "win32/message_map.h"

namespace tavrin::platform::dshow {

namespace {

template <class T>
void release_com(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

std::string hresult_text(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

// Runs `use` with a reader of the file; false when it cannot be opened.
template <class Use>
bool with_reader(const std::wstring& path, Use use) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    use([file](std::uint64_t offset, std::span<std::uint8_t> into) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file, into.data(), static_cast<DWORD>(into.size()), &got, &at)) return std::size_t{0};
        return static_cast<std::size_t>(got);
    });
    CloseHandle(file);
    return true;
}

}  // namespace

DirectShowAudioPlayer::DirectShowAudioPlayer() = default;
DirectShowAudioPlayer::~DirectShowAudioPlayer() { release(); }

void DirectShowAudioPlayer::release() {
    if (control_) control_->Stop();
    release_com(position_);
    release_com(control_);
    release_com(graph_);
    counter_.reset();
    length_ = -1.0;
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

Expected<void> DirectShowAudioPlayer::build_graph() {
    const std::wstring path = win32::wide(path_);
    // DirectShow cannot tell a recording from other bytes: its parsers take
    // any file as a stream. So the file is looked at first.
    bool mpeg = false;
    if (!with_reader(path, [&](const audio::ReadAt& read) { mpeg = audio::looks_like_mpeg_audio(read); }))
        return Error{"cannot open " + path_};
    if (!mpeg) return Error{path_ + ": not an MP3 recording"};
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph_));
    if (FAILED(hr)) return Error{"no DirectShow filter graph: " + hresult_text(hr)};
    hr = graph_->RenderFile(path.c_str(), nullptr);
    if (FAILED(hr) || hr == VFW_S_AUDIO_NOT_RENDERED) return play_against_the_clock(path);
    if (FAILED(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_))) ||
        FAILED(graph_->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position_))))
        return Error{"the DirectShow graph has no controls"};
    // Some parsers take any bytes and then play nothing: a file with no
    // length is not audio.
    REFTIME length = 0;
    if (FAILED(position_->get_Duration(&length)) || !(length > 0)) return Error{path_ + " is not audio"};
    return {};
}

Expected<void> DirectShowAudioPlayer::play_against_the_clock(const std::wstring& path) {
    // No sound device: nothing is decoded, and the position follows the
    // clock up to the recording's length, as if it were heard.
    release_com(graph_);
    counter_ = std::make_unique<audio::LengthCounter>(
        [path](const std::function<bool()>& go_on) {
            audio::AudioLength length;
            with_reader(path, [&](const audio::ReadAt& read) { length = audio::mpeg_audio_length(read, go_on); });
            return length;
        },
        audio::kLengthCountBudget);
    silent_ = true;
    return {};
}

// The counted length, once the count is done. A count cut short by its
// bound leaves the length unknown; one that found no frame is a failure.
Expected<void> DirectShowAudioPlayer::take_length() {
    const auto counted = counter_ ? counter_->result() : std::nullopt;
    if (!counted) return {};
    counter_.reset();
    if (!counted->whole) return {};
    if (!(counted->seconds > 0)) return Error{path_ + " is not audio"};
    length_ = counted->seconds;
    return {};
}

Expected<void> DirectShowAudioPlayer::run() {
    if (playing_) return {};
    if (open_error_) return *open_error_;
    if (!graph_ && !silent_) {
        auto built = build_graph();
        if (!built) {
            release();
            return built;
        }
    }
    if (silent_) {
        started_ = std::chrono::steady_clock::now();
        playing_ = true;
        return {};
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
    if (!playing_) return Error{"nothing is playing"};
    if (silent_) {
        if (auto counted = take_length(); !counted) return counted.error();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        return length_ >= 0 ? std::min(elapsed, length_) : elapsed;
    }
    if (!position_) return Error{"nothing is playing"};
    REFTIME now = 0;
    if (SUCCEEDED(position_->get_CurrentPosition(&now)) && now >= 0) last_position_ = std::max(last_position_, now);
    return last_position_;
}

}  // namespace tavrin::platform::dshow
