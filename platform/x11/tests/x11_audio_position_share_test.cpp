// Copies of the program that share one audio position, each on a connection of
// its own to the test's X server, with a wall clock the test moves: the copy
// that plays goes and another plays on; words that make no sense, or are
// old, are not believed for long; one bad write does not stick.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <memory>
#include <string>

#include "shared_audio_player.h"

namespace tavrin::platform::x11::testing {
namespace {

class ScriptedPlayer final : public AudioPlayer {
public:
    void set_file(const std::string&) override {}
    Expected<void> run() override { return run_from(0.0); }
    Expected<void> run_from(double seconds) override {
        ++runs;
        from = seconds;
        if (fails) return Error{"cannot play"};
        position = seconds;
        return {};
    }
    Expected<double> current_position() override {
        if (fails || runs == 0) return Error{"nothing plays"};
        return position;
    }
    int runs = 0;
    double from = -1.0, position = 0.0;
    bool fails = false;
};

// One copy of the program: its connection, its share of the audio position and
// its player.
class Copy final {
public:
    explicit Copy(const std::int64_t& clock) : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) throw std::runtime_error("no X display");
        auto real = std::make_unique<ScriptedPlayer>();
        real_ = real.get();
        auto share = std::make_shared<AudioPositionShare>(dpy_, DefaultRootWindow(dpy_));
        player_ = std::make_unique<SharedAudioPlayer>(std::move(real), share, [&clock] { return clock; });
        player_->set_file("/nonexistent/s14.mp3");
    }
    ~Copy() { gone(); }
    // The process ends, however it ends: its connection closes.
    void gone() {
        player_.reset();
        if (dpy_) XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
    SharedAudioPlayer& player() { return *player_; }
    ScriptedPlayer& real() { return *real_; }

private:
    Display* dpy_;
    ScriptedPlayer* real_ = nullptr;
    std::unique_ptr<SharedAudioPlayer> player_;
};

// Another client on the display, which can write on any window and take
// any selection, as every client can.
class OtherClient final {
public:
    OtherClient() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) throw std::runtime_error("no X display");
    }
    ~OtherClient() { XCloseDisplay(dpy_); }
    // Takes the playing copy's part with `word` on its window (none when null).
    void take_the_audio(const char* word) {
        const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        if (word) write(w, word);
        XSetSelectionOwner(dpy_, atom("_TAVRIN_RECITATION"), w, CurrentTime);
        XSync(dpy_, False);
    }
    void write(Window w, const std::string& text) {
        XChangeProperty(dpy_, w, atom("_TAVRIN_RECITATION_ORIGIN"), XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(dpy_, False);
    }
    Window owner_of_the_audio() { return XGetSelectionOwner(dpy_, atom("_TAVRIN_RECITATION")); }

private:
    Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
    Display* dpy_;
};

constexpr std::int64_t kStart = 1'800'000'000'000;

TEST(AudioPositionShare, WhenTheCopyThatPlaysGoesAFollowerPlaysOnFromWhereTheRecordingIs) {
    std::int64_t clock = kStart;
    Copy first(clock), second(clock);
    ASSERT_TRUE(first.player().run().ok());
    ASSERT_TRUE(second.player().run().ok());
    EXPECT_EQ(first.real().runs, 1);
    EXPECT_EQ(second.real().runs, 0);
    // Both tick for 30 s, the playing copy first.
    for (int tick = 0; tick < 100; ++tick) {
        clock += 300;
        first.real().position += 0.3;
        ASSERT_TRUE(first.player().current_position().ok());
        ASSERT_TRUE(second.player().current_position().ok());
    }
    EXPECT_NEAR(*second.player().current_position(), 30.0, 0.05);
    EXPECT_EQ(second.real().runs, 0) << "the follower took over from a copy that plays";

    first.gone();
    clock += 1'000;
    auto position = second.player().current_position();
    ASSERT_TRUE(position.ok());
    EXPECT_EQ(second.real().runs, 1) << "nobody took the audio over";
    EXPECT_NEAR(second.real().from, 31.0, 0.05);
    EXPECT_NEAR(*position, 31.0, 0.05);
}

TEST(AudioPositionShare, AnOwnerWhoseWordMakesNoSenseIsReplacedAfterAWhile) {
    const std::string now = std::to_string(kStart);
    const struct Case {
        const char* name;
        std::optional<std::string> word;
    } cases[] = {
        {"no word", std::nullopt},
        {"not a number", "soon " + now},
        {"a start in the future", std::to_string(kStart + 60'000) + " " + now},
        {"a start in 1970", "0 " + now},
        {"an old word", std::to_string(kStart - 10'000) + " " + std::to_string(kStart - 10'000)},
        {"the old form, without its moment", now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t clock = kStart;
        OtherClient squatter;
        squatter.take_the_audio(c.word ? c.word->c_str() : nullptr);
        const Window squatter_window = squatter.owner_of_the_audio();
        Copy copy(clock);
        ASSERT_TRUE(copy.player().run().ok());
        clock += 1'000;
        EXPECT_EQ(*copy.player().current_position(), 0.0);
        EXPECT_EQ(copy.real().runs, 0) << "took over at once";
        clock += SharedAudioPlayer::kPatienceMs;
        ASSERT_TRUE(copy.player().current_position().ok());
        EXPECT_EQ(copy.real().runs, 1) << "still waiting on the squatter";
        EXPECT_NE(squatter.owner_of_the_audio(), squatter_window);
    }
}

TEST(AudioPositionShare, OneWrittenFailureDoesNotStickButAStandingOneIsBelieved) {
    std::int64_t clock = kStart;
    {
        Copy first(clock), second(clock);
        ASSERT_TRUE(first.player().run().ok());
        ASSERT_TRUE(second.player().run().ok());
        ASSERT_TRUE(second.player().current_position().ok());
        OtherClient other;
        const Window player_window = other.owner_of_the_audio();
        for (int i = 0; i < 10; ++i) {
            if (i == 2) other.write(player_window, "failed " + std::to_string(clock));
            clock += 300;
            first.real().position += 0.3;
            (void)first.player().current_position();  // the playing copy's tick
            EXPECT_TRUE(second.player().current_position().ok()) << "tick " << i;
        }
        EXPECT_EQ(second.real().runs, 0) << "the follower took over from a copy that plays";
    }
    // A copy whose audio cannot play says so, and keeps saying it.
    Copy first(clock), second(clock);
    first.real().fails = true;
    EXPECT_FALSE(first.player().run().ok());
    ASSERT_TRUE(second.player().run().ok());
    EXPECT_TRUE(second.player().current_position().ok()) << "believed at once";
    clock += SharedAudioPlayer::kPatienceMs;
    EXPECT_FALSE(second.player().current_position().ok());
}

}  // namespace
}  // namespace tavrin::platform::x11::testing
