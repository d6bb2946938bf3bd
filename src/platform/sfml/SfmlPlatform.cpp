// SfmlPlatform.cpp — the game's seam implemented on SFML 2.5.
#include "platform/sfml/SfmlPlatform.h"

#include <cmath>
#include <ctime>
#include <sys/prctl.h>

#include "platform/Keys.h"

namespace quill {

static_assert(sf::Keyboard::A == key::A && sf::Keyboard::X == key::X &&
                  sf::Keyboard::Space == key::Space && sf::Keyboard::Left == key::Left &&
                  sf::Keyboard::Right == key::Right && sf::Keyboard::KeyCount == key::Count,
              "our key codes are SFML's");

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
    return static_cast<std::int64_t>(ts.tv_sec) * FramePacer::kSecond + ts.tv_nsec;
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
        timespec ts{static_cast<time_t>(wake / FramePacer::kSecond),
                    static_cast<long>(wake % FramePacer::kSecond)};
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

void SfmlPlatform::startClock() {
    clock_.restart();
    sounds_.start();
}

void SfmlPlatform::createWindow(const std::string& title) {
    window_.emplace(sf::VideoMode(640, 384, 32), title, sf::Style::Resize | sf::Style::Close,
                   sf::ContextSettings(24, 8, 0));
    // A held key must not make fresh presses: the ending ends on a real press only.
    window_->setKeyRepeatEnabled(false);
}

void SfmlPlatform::loadFont(const std::string& path, unsigned) {
    // SFML rasterises glyphs per character size when text is drawn; nothing to pick here.
    font_.emplace();
    font_->loadFromFile(path);
}

void SfmlPlatform::setFrameRateLimit(unsigned framesPerSecond) {
    frameRate_ = framesPerSecond;
    pacer_ = FramePacer(framesPerSecond);
    if (window_) window_->setFramerateLimit(libraryLimit_ ? framesPerSecond : 0);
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

bool SfmlPlatform::pollEvent(Event& event) {
    sf::Event e;
    while (window_ && window_->pollEvent(e)) events_.arrive(fromSf(e));
    return events_.take(event);
}

void SfmlPlatform::clear(Color color) {
    if (window_) window_->clear(toSf(color));
}

void SfmlPlatform::setView(const View& view) {
    view_ = view;
    if (!window_) return;
    // The view's corner is put on a whole window pixel (at most a quarter of a level pixel
    // away in the 2x view). Between pixels, the crisp drawing of the sheet picks texels of
    // the neighbouring cell along tile edges: while the camera follows Vodiv by fractions of
    // a pixel, bright seams flicker across the room.
    const sf::Vector2u size = window_->getSize();
    const float unitX = size.x > 0 ? 2 * view.halfWidth / static_cast<float>(size.x) : 1.0f;
    const float unitY = size.y > 0 ? 2 * view.halfHeight / static_cast<float>(size.y) : 1.0f;
    const float left = std::round((view.centerX - view.halfWidth) / unitX) * unitX;
    const float top = std::round((view.centerY - view.halfHeight) / unitY) * unitY;
    window_->setView(sf::View(sf::FloatRect(left, top, 2 * view.halfWidth, 2 * view.halfHeight)));
}

void SfmlPlatform::draw(const Sprite& sprite) {
    const sf::Texture* t = texture(sprite.image);
    if (t == nullptr || !window_) return;
    const CellRect& c = sprite.cell;
    // Mirroring: a negative-width rectangle shows the cell flipped over the same area.
    const sf::IntRect rect = sprite.mirrored ? sf::IntRect(c.left + c.width, c.top, -c.width, c.height)
                                             : sf::IntRect(c.left, c.top, c.width, c.height);
    sf::Sprite s(*t, rect);
    s.setPosition(sprite.x, sprite.y);
    s.setColor(toSf(sprite.color));
    // Our angle counts counter-clockwise; SFML turns clockwise on screen.
    s.setRotation(-sprite.angle);
    window_->draw(s);
}

void SfmlPlatform::draw(const Text& text) {
    if (text.string.empty() || !window_ || !font_) return;
    // Text is rasterised at its size on screen and put on whole window pixels, so that
    // size-9 text in the 2x view is crisp 18-pixel text rather than a blurred 9.
    const sf::Vector2u windowSize = window_->getSize();
    const float scaleX = static_cast<float>(windowSize.x) / (2 * view_.halfWidth);
    const float scaleY = static_cast<float>(windowSize.y) / (2 * view_.halfHeight);
    const float left = view_.centerX - view_.halfWidth, top = view_.centerY - view_.halfHeight;
    const auto size = static_cast<unsigned>(std::lround(static_cast<float>(text.size) * scaleX));
    if (size == 0) return;
    sf::Text t(sf::String::fromUtf8(text.string.begin(), text.string.end()), *font_, size);
    t.setFillColor(toSf(text.color));
    t.setScale(1.0f, scaleY / scaleX);
    t.setPosition(std::round((text.x - left) * scaleX), std::round((text.y - top) * scaleY));
    window_->setView(sf::View(sf::FloatRect(0, 0, static_cast<float>(windowSize.x),
                                           static_cast<float>(windowSize.y))));
    window_->draw(t);
    setView(view_);
}

void SfmlPlatform::draw(const Rect& rect) {
    if (!window_) return;
    sf::RectangleShape shape(sf::Vector2f(rect.width, rect.height));
    shape.setPosition(rect.x, rect.y);
    shape.setFillColor(toSf(rect.color));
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

SoundStatus SfmlPlatform::status(SoundId id) const {
    const sf::Sound* s = sound(id);
    if (s == nullptr) return SoundStatus::Stopped;
    switch (s->getStatus()) {
    case sf::Sound::Playing: return SoundStatus::Playing;
    case sf::Sound::Paused: return SoundStatus::Paused;
    default: return SoundStatus::Stopped;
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
