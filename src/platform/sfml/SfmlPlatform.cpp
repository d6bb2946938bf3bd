// SfmlPlatform.cpp — the desktop window on SFML 2.5.
#include "platform/sfml/SfmlPlatform.h"

#include <sys/prctl.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "game/Keys.h"
#include "toolkit/PixelView.h"

namespace quill {

static_assert(sf::Keyboard::A == key::A && sf::Keyboard::X == key::X &&
                  sf::Keyboard::Space == key::Space && sf::Keyboard::Left == key::Left &&
                  sf::Keyboard::Right == key::Right && sf::Keyboard::KeyCount == key::Count &&
                  sf::Keyboard::D == key::D && sf::Keyboard::M == key::M &&
                  sf::Keyboard::W == key::W && sf::Keyboard::Z == key::Z &&
                  sf::Keyboard::Escape == key::Escape && sf::Keyboard::LAlt == key::LAlt &&
                  sf::Keyboard::RAlt == key::RAlt && sf::Keyboard::Enter == key::Enter &&
                  sf::Keyboard::Up == key::Up && sf::Keyboard::F11 == key::F11 &&
                  sf::Keyboard::F1 == key::F1 && sf::Keyboard::Down == key::Down &&
                  sf::Keyboard::Backspace == key::Backspace && sf::Keyboard::Delete == key::Delete,
              "our key codes are SFML's");
static_assert(sf::Joystick::X == static_cast<int>(PadAxis::X) &&
                  sf::Joystick::PovX == static_cast<int>(PadAxis::PovX) &&
                  sf::Joystick::PovY == static_cast<int>(PadAxis::PovY),
              "our gamepad axes are SFML's");

namespace {

sf::Color toSf(Color c) { return sf::Color(c.r, c.g, c.b, c.a); }

Event fromSf(const sf::Event& e) {
    switch (e.type) {
    case sf::Event::Closed: return {EventType::Closed, -1};
    case sf::Event::Resized: return {EventType::Resized, -1};
    case sf::Event::LostFocus: return {EventType::LostFocus, -1};
    case sf::Event::GainedFocus: return {EventType::GainedFocus, -1};
    case sf::Event::KeyPressed: return {EventType::KeyPressed, e.key.code};
    case sf::Event::KeyReleased: return {EventType::KeyReleased, e.key.code};
    case sf::Event::MouseButtonPressed: return {EventType::MouseButtonPressed, -1};
    default: return {EventType::Other, -1};
    }
}

std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * FrameClock::kSecond + ts.tv_nsec;
}

// Sleeps until shortly before `deadline`, then finishes the wait precisely. The kernel
// wakes a sleeper a little late (a tenth of a millisecond or more on a busy machine), so
// the last stretch polls the clock. It does not yield: on a busy machine a yield can hand
// the core away for a whole time slice just when the frame is due. It does not start
// polling earlier either: on a machine whose cores are all busy, a longer poll takes
// the core from the X server and the driver that must show the frame (measured: a
// wake-up margin that grew with late wake-ups to 2.5 ms lost 10 frames a second there).
void waitUntil(std::int64_t deadline) {
    constexpr std::int64_t kFinish = 200'000;  // the last 0.2 ms are not left to the scheduler
    const std::int64_t wake = deadline - kFinish;
    if (monotonicNanoseconds() < wake) {
        timespec ts{static_cast<time_t>(wake / FrameClock::kSecond),
                    static_cast<long>(wake % FrameClock::kSecond)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (monotonicNanoseconds() < deadline) {
    }
}

// Hands the frame's drawing to the OpenGL driver before the wait, so that a software
// renderer (Mesa's, under Xvfb) draws it while we wait and the swap at the deadline only
// has to show it: the picture then appears close to its deadline, whatever it held.
void startRendering() {
    using Flush = void (*)();
    static const auto flush = reinterpret_cast<Flush>(sf::Context::getFunction("glFlush"));
    if (flush != nullptr) flush();
}

}  // namespace

SfmlPlatform::SfmlPlatform(WindowOptions options) : options_(options), fullscreen_(options.fullscreen) {
    clock_.start(monotonicNanoseconds());
}

void SfmlPlatform::startClock() {
    const std::int64_t now = monotonicNanoseconds();
    clock_.start(now);
    clock_.setRate(now, frozen_ ? 0 : settings_.speed);
    sounds_.start();
}

float SfmlPlatform::clockSeconds() const {
    return static_cast<float>(static_cast<double>(clock_.at(monotonicNanoseconds())) / FrameClock::kSecond);
}

void SfmlPlatform::openWindow(std::string_view title) {
    title_ = std::string(title);
    openWindow();
    // Pads plugged in before the window opened bring no connection event: meet them here.
    sf::Joystick::update();
    for (unsigned pad = 0; pad < sf::Joystick::Count; ++pad)
        if (sf::Joystick::isConnected(pad))
            inputs_.padConnected(pad, InputMap::linuxLayout(sf::Joystick::getIdentification(pad).vendorId));
}

void SfmlPlatform::openWindow() {
    const sf::ContextSettings settings(24, 8, 0);
    if (!window_) window_.emplace();
    if (fullscreen_) {
        window_->create(sf::VideoMode::getDesktopMode(), title_, sf::Style::Fullscreen, settings);
    } else {
        const unsigned scale = options_.scale == 0 ? 1 : options_.scale;
        const unsigned band = settings_.captions == CaptionPlace::Below ? static_cast<unsigned>(kBelowCaptionHeight) : 0;
        const sf::VideoMode mode(kPictureWidth * scale, (kPictureHeight + band) * scale, 32);
        window_->create(mode, title_, sf::Style::Resize | sf::Style::Close, settings);
        // In the middle of the desktop: SFML 2.5 centres the height against the screen's
        // width, which puts the bottom of the window off a 16:9 or 16:10 screen. The
        // desktop is asked for once the window is there: SFML then asks over the window's
        // own connection to the X server instead of opening and closing one more (each
        // costs several round trips, and a start-up on a busy machine waits for every one).
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        window_->setPosition(sf::Vector2i((static_cast<int>(desktop.width) - static_cast<int>(mode.width)) / 2,
                                          (static_cast<int>(desktop.height) - static_cast<int>(mode.height)) / 2));
    }
    // A held key must not make fresh presses: the ending ends on a real press only.
    window_->setKeyRepeatEnabled(false);
    if (frameRate_ != 0) window_->setFramerateLimit(libraryLimit_ ? pacedRate() : 0);
    madeSize_ = window_->getSize();
    fitToWindow();
}

void SfmlPlatform::fitToWindow() {
    const sf::Vector2u size = window_->getSize();
    const int band = settings_.captions == CaptionPlace::Below ? static_cast<int>(kBelowCaptionHeight) : 0;
    picture_ = quill::fitPicture(static_cast<int>(size.x), static_cast<int>(size.y), band, &band_);
}

sf::View SfmlPlatform::pictureView() const { return viewOf(picture_); }

sf::View SfmlPlatform::bandView() const { return viewOf(band_); }

sf::View SfmlPlatform::viewOf(const PictureRect& r) const {
    sf::View v(sf::FloatRect(0, 0, static_cast<float>(r.width), static_cast<float>(r.height)));
    const sf::Vector2u size = window_->getSize();
    if (size.x > 0 && size.y > 0) {
        v.setViewport(sf::FloatRect(static_cast<float>(r.x) / static_cast<float>(size.x),
                                    static_cast<float>(r.y) / static_cast<float>(size.y),
                                    static_cast<float>(r.width) / static_cast<float>(size.x),
                                    static_cast<float>(r.height) / static_cast<float>(size.y)));
    }
    return v;
}

void SfmlPlatform::loadFont(const std::string& path) {
    // SFML rasterises glyphs per character size when text is drawn; nothing to pick here.
    font_.emplace();
    font_->loadFromFile(path);
}

unsigned SfmlPlatform::pacedRate() const {
    return static_cast<unsigned>(static_cast<std::uint64_t>(frameRate_) * static_cast<unsigned>(settings_.speed) /
                                 static_cast<unsigned>(kFullSpeed));
}

void SfmlPlatform::setFrameRate(unsigned framesPerSecond) {
    frameRate_ = framesPerSecond;
    pacer_ = FrameClock(pacedRate());
    if (window_) window_->setFramerateLimit(libraryLimit_ ? pacedRate() : 0);
    // Timed sleeps of this (the game's) thread end when asked, not up to 50 us later.
    if (!libraryLimit_) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void SfmlPlatform::loadSound(SoundId id, const std::string& path) { sounds_.load(id, path); }

void SfmlPlatform::loadImage(ImageId id, const std::string& path) {
    sf::Texture* t = &(id == ImageId::ActorSheet ? actorSheet_ : tileSheet_).emplace();
    t->setSmooth(false);
    t->loadFromFile(path);
    t->setSmooth(false);
}

const sf::Texture* SfmlPlatform::texture(ImageId id) const {
    const sf::Texture* t = nullptr;
    if (id == ImageId::ActorSheet && actorSheet_) t = &*actorSheet_;
    if (id == ImageId::TileSheet && tileSheet_) t = &*tileSheet_;
    // An image that failed to load shows nothing.
    if (t != nullptr && (t->getSize().x == 0 || t->getSize().y == 0)) return nullptr;
    return t;
}

void SfmlPlatform::pumpEvents() {
    sf::Event e;
    while (window_ && window_->pollEvent(e)) arrive(e);
}

FrameInput SfmlPlatform::nextFrame() {
    pumpEvents();
    return events_.nextFrame(clockSeconds(), music());
}

void SfmlPlatform::arrive(const sf::Event& e) {
    mapped_.clear();
    // The text a window key types (Esc, M, Enter) comes right after its press and is the
    // window's too: left to the game, it would stand in for the close request of an Esc.
    const bool windowText = windowKeyText_;
    windowKeyText_ = false;
    if (overlay_.isOpen() && arriveInSettings(e)) {
        for (const Event& m : mapped_) events_.arrive(m);
        return;
    }
    switch (e.type) {
    case sf::Event::KeyPressed: {
        const WindowAction action = inputs_.keyPressed(e.key.code, e.key.alt, mapped_);
        windowKeyText_ = action != WindowAction::None;
        act(action);
        break;
    }
    case sf::Event::TextEntered:
        if (!windowText) mapped_.push_back(fromSf(e));
        break;
    case sf::Event::KeyReleased:
        inputs_.keyReleased(e.key.code, mapped_);
        break;
    case sf::Event::JoystickConnected:
        inputs_.padConnected(e.joystickConnect.joystickId,
                             InputMap::linuxLayout(sf::Joystick::getIdentification(e.joystickConnect.joystickId).vendorId));
        break;
    case sf::Event::JoystickDisconnected:
        inputs_.padDisconnected(e.joystickConnect.joystickId, mapped_);
        break;
    case sf::Event::JoystickButtonPressed:
    case sf::Event::JoystickButtonReleased:
        act(inputs_.padButton(e.joystickButton.joystickId, e.joystickButton.button,
                              e.type == sf::Event::JoystickButtonPressed, mapped_));
        break;
    case sf::Event::JoystickMoved:
        act(inputs_.padAxis(e.joystickMove.joystickId, static_cast<PadAxis>(e.joystickMove.axis),
                            e.joystickMove.position, mapped_));
        break;
    case sf::Event::Resized: {
        fitToWindow();
        // The resize of a window we have just made (fullscreen and back) is ours alone.
        const bool ours = madeSize_ && *madeSize_ == sf::Vector2u(e.size.width, e.size.height);
        madeSize_.reset();
        if (!ours) mapped_.push_back(fromSf(e));
        break;
    }
    case sf::Event::LostFocus:
        inputs_.forgetHeld();  // the queue lets go of every key as this arrives
        mapped_.push_back(fromSf(e));
        break;
    default:
        mapped_.push_back(fromSf(e));
        break;
    }
    for (const Event& m : mapped_) events_.arrive(m);
}

void SfmlPlatform::act(WindowAction action) {
    switch (action) {
    case WindowAction::ToggleFullscreen:
        fullscreen_ = !fullscreen_;
        openWindow();
        break;
    case WindowAction::ToggleMute:
        // Every sound goes on as before, unheard: the music keeps its place.
        muted_ = !muted_;
        sf::Listener::setGlobalVolume(muted_ ? 0.0f : 100.0f);
        break;
    case WindowAction::Quit:
        mapped_.push_back({EventType::Closed, -1});  // as the window's close button does
        break;
    case WindowAction::Settings:
        if (overlay_.isOpen()) closeSettings();
        else openSettings();
        break;
    case WindowAction::None:
        break;
    }
}

// --- the player's settings -------------------------------------------------------------

void SfmlPlatform::useSettings(SettingsFile file) {
    file_ = std::move(file);
    apply(file_.settings);
}

void SfmlPlatform::saveSettings() {
    std::string said, error;
    if (!saveSettingsFile(file_, settings_, said, error)) std::fprintf(stderr, "quillibrant: %s\n", error.c_str());
    else if (!said.empty()) std::fprintf(stderr, "quillibrant: %s\n", said.c_str());
}

float SfmlPlatform::volumeOf(SoundId id) const {
    return static_cast<float>(id == SoundId::Music ? settings_.musicVolume : settings_.effectsVolume);
}

void SfmlPlatform::applyVolumes() {
    // Asking a sound before the game has would wait for the decoding; play() sets each
    // sound's volume as it starts it anyway.
    if (!soundsAsked_) return;
    for (int id = 0; id < kSoundCount; ++id)
        if (sf::Sound* s = sound(static_cast<SoundId>(id))) s->setVolume(volumeOf(static_cast<SoundId>(id)));
}

void SfmlPlatform::apply(const Settings& s) {
    const bool bandMoved = (s.captions == CaptionPlace::Below) != (settings_.captions == CaptionPlace::Below);
    const bool speedChanged = s.speed != settings_.speed;
    if (s.controls != settings_.controls) inputs_.setControls(s.controls, mapped_);
    if (s.holdFree.walk != settings_.holdFree.walk || s.holdFree.use != settings_.holdFree.use)
        inputs_.setHoldFree(s.holdFree, mapped_);
    if (s.captions != settings_.captions) captionPanel_.reset();
    settings_ = s;
    if (speedChanged) {
        pacer_ = FrameClock(pacedRate());
        if (window_ && libraryLimit_ && frameRate_ != 0) window_->setFramerateLimit(pacedRate());
        if (!frozen_) clock_.setRate(monotonicNanoseconds(), settings_.speed);
    }
    applyVolumes();
    if (bandMoved && window_) openWindow();
}

void SfmlPlatform::frameDone(const GameState& state) {
    mapped_.clear();
    inputs_.frameDone(state, mapped_);
    for (const Event& m : mapped_) events_.arrive(m);
    mapped_.clear();
    std::optional<Caption> caption = captionOf(state);
    if (caption != caption_) {
        caption_ = std::move(caption);
        captionPanel_.reset();
    }
}

void SfmlPlatform::openSettings() {
    // Every key the game holds is let go: the keys now move through the settings.
    inputs_.releaseAll(mapped_);
    overlay_.open(settings_, speedFixed_);
    openedWith_ = settings_;
    overlayPads_ = {};
}

void SfmlPlatform::closeSettings(bool forced) {
    if (overlay_.isOpen()) {
        if (forced && !controlProblems(overlay_.settings().controls).empty()) {
            // The window closes: controls that cannot be played with go back as they were.
            Settings kept = overlay_.settings();
            kept.controls = openedWith_.controls;
            apply(kept);
            overlay_.open(kept, speedFixed_);
        }
        overlay_.move(SettingsOverlay::Move::Close);
        if (forced && overlay_.isOpen()) overlay_.move(SettingsOverlay::Move::Close);  // it was waiting for a key
        if (overlay_.isOpen()) return;  // the controls cannot be played with yet: said
    }
    thaw();
    if (settings_ != openedWith_) saveSettings();
    openedWith_ = settings_;
}

void SfmlPlatform::freeze() {
    if (frozen_) return;
    frozen_ = true;
    clock_.setRate(monotonicNanoseconds(), 0);
    waitingSounds_.clear();
    if (!soundsAsked_) return;
    for (int id = 0; id < kSoundCount; ++id) {
        sf::Sound* s = sound(static_cast<SoundId>(id));
        if (s != nullptr && s->getStatus() == sf::Sound::Playing) {
            s->pause();
            waitingSounds_.push_back(static_cast<SoundId>(id));
        }
    }
}

void SfmlPlatform::thaw() {
    if (!frozen_) return;
    frozen_ = false;
    clock_.setRate(monotonicNanoseconds(), settings_.speed);
    for (const SoundId id : waitingSounds_)
        if (sf::Sound* s = sound(id)) s->play();
    waitingSounds_.clear();
}

void SfmlPlatform::showSettings(const Picture& picture) {
    pumpEvents();
    if (overlay_.isOpen()) freeze();
    draw(picture);
    display();
}

bool SfmlPlatform::arriveInSettings(const sf::Event& e) {
    bool changed = false;
    switch (e.type) {
    case sf::Event::KeyPressed: {
        windowKeyText_ = true;  // the text it types is the settings' too
        WindowAction window = WindowAction::None;
        changed = overlay_.key(KeyChord{e.key.code, e.key.alt}, inputs_.controls().actionOfKey(e.key.code, e.key.alt),
                               window);
        act(window);
        break;
    }
    case sf::Event::KeyReleased:
    case sf::Event::TextEntered:
    case sf::Event::JoystickButtonReleased:
        break;
    case sf::Event::JoystickButtonPressed:
        if (const std::optional<PadButton> b =
                InputMap::padButtonOf(inputs_.padLayout(e.joystickButton.joystickId), e.joystickButton.button))
            changed = overlay_.button(*b);
        break;
    case sf::Event::JoystickMoved: {
        // One move a push: the stick's and the d-pad's ways as they last were.
        const unsigned pad = e.joystickMove.joystickId;
        const auto axis = static_cast<PadAxis>(e.joystickMove.axis);
        const int slot = axis == PadAxis::X ? 0 : axis == PadAxis::Y ? 1 : axis == PadAxis::PovX ? 2 : axis == PadAxis::PovY ? 3 : -1;
        if (pad >= InputMap::kPads || slot < 0) break;
        const std::optional<PadButton> direction = InputMap::padDirection(axis, e.joystickMove.position);
        std::optional<PadButton>& last = overlayPads_[pad][static_cast<std::size_t>(slot)];
        if (direction == last) break;
        last = direction;
        if (direction) changed = overlay_.pushed(*direction, slot >= 2);
        break;
    }
    case sf::Event::Closed:
        closeSettings(true);
        return false;  // the game takes the close request too
    default:
        return false;
    }
    if (changed) apply(overlay_.settings());
    if (!overlay_.isOpen()) closeSettings();
    return true;
}

void SfmlPlatform::draw(const Picture& picture) {
    if (!window_) return;
    const auto width = static_cast<unsigned>(picture_.width);
    replayPicture(picture, width, static_cast<unsigned>(picture_.height), *this);
    if (settings_.captions != CaptionPlace::Off && caption_) {
        const bool over = settings_.captions == CaptionPlace::Over;
        if (!captionPanel_) captionPanel_ = captionPanel(*caption_, over, *this);
        if (!over) window_->setView(bandView());
        replayPanel(*captionPanel_, width, *this);
    }
    if (overlay_.isOpen()) {
        window_->setView(pictureView());
        for (const DrawPanel& panel : overlay_.panels()) replayPanel(panel, width, *this);
    }
}

void SfmlPlatform::clear(Color color) {
    if (!window_) return;
    const sf::Vector2u size = window_->getSize();
    window_->setView(pictureView());
    if (picture_ == PictureRect{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)}) {
        window_->clear(toSf(color));
        return;
    }
    // Black bars around the picture, the game's colour within it.
    window_->clear(sf::Color::Black);
    sf::RectangleShape fill(sf::Vector2f(static_cast<float>(picture_.width), static_cast<float>(picture_.height)));
    fill.setFillColor(toSf(color));
    window_->draw(fill);
}

void SfmlPlatform::sprite(ImageId image, const CellRect& c, float x, float y, float scaleX, float scaleY,
                          bool mirrored, float angle, Color color) {
    const sf::Texture* t = texture(image);
    if (t == nullptr || !window_) return;
    // Mirroring: a negative-width rectangle shows the cell flipped over the same area.
    const sf::IntRect rect = mirrored ? sf::IntRect(c.left + c.width, c.top, -c.width, c.height)
                                      : sf::IntRect(c.left, c.top, c.width, c.height);
    sf::Sprite s(*t, rect);
    s.setPosition(x, y);
    s.setScale(scaleX, scaleY);
    s.setColor(toSf(color));
    // Our angle counts counter-clockwise; SFML turns clockwise on screen.
    s.setRotation(-angle);
    window_->draw(s);
}

void SfmlPlatform::text(std::string_view text, float x, float y, unsigned size, float stretchY, Color color) {
    if (!window_ || !font_) return;
    sf::Text t(sf::String::fromUtf8(text.begin(), text.end()), *font_, size);
    t.setFillColor(toSf(color));
    t.setScale(1.0f, stretchY);
    t.setPosition(x, y);
    window_->draw(t);
}

float SfmlPlatform::textWidth(std::string_view text, unsigned size) const {
    if (!font_) return 0;
    const sf::Text t(sf::String::fromUtf8(text.begin(), text.end()), *font_, size);
    return t.getLocalBounds().left + t.getLocalBounds().width;
}

void SfmlPlatform::rect(float x, float y, float width, float height, Color color) {
    if (!window_) return;
    sf::RectangleShape shape(sf::Vector2f(width, height));
    shape.setPosition(x, y);
    shape.setFillColor(toSf(color));
    window_->draw(shape);
}

void SfmlPlatform::display() {
    // Our pacing waits before the frame is handed over (as SFML's own limit does), so
    // that each picture appears on the grid of deadlines. A frame is late when it is
    // ready after its deadline; the swap's own time is the window's, and a slow swap only
    // shortens the next wait.
    if (!window_) return;
    if (!libraryLimit_ && frameRate_ != 0) waitForNextFrame();
    window_->display();
}

void SfmlPlatform::waitForNextFrame() {
    const std::int64_t now = monotonicNanoseconds();
    const std::int64_t at = pacer_.showAt(now);
    if (at <= now) return;
    startRendering();
    waitUntil(at);
}

SoundStatus SfmlPlatform::music() const {
    // A sound the game has never asked anything of is stopped; asking SFML would wait for
    // the decoding worker, which the title's first frames must not.
    if (!soundsAsked_) return SoundStatus::Stopped;
    const sf::Sound* s = sound(SoundId::Music);
    if (s == nullptr) return SoundStatus::Stopped;
    // Paused only while the settings are open: to the game it plays on.
    for (const SoundId id : waitingSounds_)
        if (id == SoundId::Music) return SoundStatus::Playing;
    switch (s->getStatus()) {
    case sf::Sound::Playing: return SoundStatus::Playing;
    case sf::Sound::Paused: return SoundStatus::Paused;
    default: return SoundStatus::Stopped;
    }
}

void SfmlPlatform::play(const FrameOutput& output) {
    for (const SoundCommand& c : output) {
        soundsAsked_ = true;
        sf::Sound* s = sound(c.sound);
        if (s == nullptr) continue;
        switch (c.action) {
        case SoundAction::Play:
            s->setVolume(volumeOf(c.sound));
            s->play();
            break;
        case SoundAction::Pause: s->pause(); break;
        case SoundAction::Stop: s->stop(); break;
        case SoundAction::LoopOn: s->setLoop(true); break;
        }
    }
}

sf::Image SfmlPlatform::capture() const {
    if (!window_) return sf::Image();
    sf::Texture t;
    t.create(window_->getSize().x, window_->getSize().y);
    t.update(*window_);
    return t.copyToImage();
}

}  // namespace quill
