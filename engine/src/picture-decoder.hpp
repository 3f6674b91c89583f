#pragma once

#include "resource-files.hpp"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

// Decodes picture files into pixels on a thread of its own, in the order asked, so that the frame that
// first draws a picture finds its pixels ready. The pixels are those decodePicture gives, whichever
// thread decodes them; nothing here prints or touches a renderer. The thread starts with the first
// request and is joined when the decoder goes; pictures still queued then are not decoded.
class PictureDecoder {
    struct Shared;

public:
    // One picture asked for: decoded by the decoder's thread, or by the one that takes it first.
    class Pending {
    public:
        // The decoded picture: waits while the decoder's thread decodes it, decodes it here when that
        // thread has not started on it (or is gone). Once only.
        DecodedPicture take();

    private:
        friend class PictureDecoder;
        enum class State { queued, decoding, decoded, taken };
        Pending(std::shared_ptr<Shared> shared, std::filesystem::path file)
            : m_shared(std::move(shared)), m_file(std::move(file)) {}
        std::shared_ptr<Shared> m_shared;
        const std::filesystem::path m_file;
        State m_state = State::queued; // guarded by the shared mutex, as is m_result
        DecodedPicture m_result;
    };

    PictureDecoder();
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Queues a file to decode; what is given back takes its pixels.
    std::shared_ptr<Pending> request(const std::filesystem::path& file);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        // Weak: a picture let go of before its turn is not decoded.
        std::deque<std::weak_ptr<Pending>> queue;
        bool stopping = false;
    };
    void work();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace engine
