/*
 * Moves each requested picture from queued to taken under one mutex, which is let go while a file
 * decodes. The worker and take() each claim a picture by setting it to decoding under that mutex,
 * so only one of them decodes it. The shared block belongs to the decoder and to each pending
 * picture alike, so take() still works once the decoder is gone.
 */
#include "picture-decoder.hpp"

#include <SDL.h>
#include <utility>

namespace engine {

PictureDecoder::PictureDecoder() : m_shared(std::make_shared<Shared>()) {}

PictureDecoder::~PictureDecoder() {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
    }
    m_shared->changed.notify_all();
    // The stop flag is read between pictures, so this waits for a decode under way to end.
    if (m_thread.joinable()) m_thread.join();
}

std::shared_ptr<PictureDecoder::Pending> PictureDecoder::request(const std::filesystem::path& file) {
    std::shared_ptr<Pending> pending(new Pending(m_shared, file));
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->queue.push_back(pending);
    }
    m_shared->changed.notify_all();
    if (!m_thread.joinable()) m_thread = std::thread([this] { work(); });
    return pending;
}

void PictureDecoder::work() {
    // SDL keeps a failed decode's error text per thread; this thread's is freed as it ends.
    struct ThreadEnd {
        ~ThreadEnd() { SDL_TLSCleanup(); }
    } end;
    std::unique_lock lock(m_shared->mutex);
    for (;;) {
        m_shared->changed.wait(lock, [this] { return m_shared->stopping || !m_shared->queue.empty(); });
        if (m_shared->stopping) return;
        // Owning it here keeps the picture alive through the unlocked decode, even if the
        // requester lets it go.
        const std::shared_ptr<Pending> pending = m_shared->queue.front().lock();
        m_shared->queue.pop_front();
        if (!pending || pending->m_state != Pending::State::queued) continue;
        pending->m_state = Pending::State::decoding;
        lock.unlock();
        DecodedPicture decoded = decodePicture(pending->m_file);
        lock.lock();
        pending->m_result = std::move(decoded);
        pending->m_state = Pending::State::decoded;
        // Waiters may be after different pictures, so waking just one could wake the wrong one.
        m_shared->changed.notify_all();
    }
}

DecodedPicture PictureDecoder::Pending::take() {
    std::unique_lock lock(m_shared->mutex);
    if (m_state == State::queued) {
        // Left in the queue, where the decoder's thread passes over it.
        m_state = State::decoding;
        lock.unlock();
        DecodedPicture decoded = decodePicture(m_file);
        lock.lock();
        m_result = std::move(decoded);
        m_state = State::decoded;
    }
    m_shared->changed.wait(lock, [this] { return m_state == State::decoded || m_state == State::taken; });
    if (m_state == State::taken) return DecodedPicture{.problem = "was taken already"};
    m_state = State::taken;
    return std::move(m_result);
}

} // namespace engine
