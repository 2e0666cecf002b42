// The mat list read on several threads: the parts of the file are read
// ahead at their offsets while one thread walks over them in file order, and
// the mats the walk finds whole in a part are decoded on the others.

#include "common/model/uKVCommands.h"
#include "common/model/uKVCommands_Records.h"

#include "common/strings/kv_StrConstants.h"

#include "platform/system/kivo_pool.h"
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// A part of a file in memory.
struct TChunk {
    std::unique_ptr<char[]> data;
    qint64 capacity = 0, loaded = 0;
};

// Reads bytes of a device at any offset from several threads at once: a
// file's descriptor is read at the offset without moving the file; any other
// device is sought and read one thread at a time.
class TPartSource {
public:
    TPartSource(QIODevice &device, qint64 start) : m_device(device), m_start(start)
    {
        auto *file = qobject_cast<QFile *>(&device);
        if (file && !file->isSequential())
            m_fd = file->handle();
    }
    // Reads n bytes from offset (counted from where the list began) into
    // data; false when the device gives fewer.
    bool Read(char *data, qint64 offset, qint64 n)
    {
        if (m_fd >= 0) {
            while (n > 0) {
                const ssize_t got = ::pread(m_fd, data, size_t(n), off_t(m_start + offset));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return false;
                data += got;
                offset += got;
                n -= got;
            }
            return true;
        }
        std::lock_guard lock(m_mutex);
        if (!m_device.seek(m_start + offset))
            return false;
        while (n > 0) {
            const qint64 got = m_device.read(data, n);
            if (got <= 0)
                return false;
            data += got;
            n -= got;
        }
        return true;
    }

private:
    QIODevice &m_device;
    const qint64 m_start;
    int m_fd = -1;
    std::mutex m_mutex;
};

// Threads that read the parts of a file ahead of the walk over it and decode
// the mats the walk finds whole in them, each mat into its own place of the
// list. Part k holds the bytes from k * partBytes. Should decoding fail (no
// memory), the failure of the first mat in file order is the one reported.
//
// Nothing is allocated or freed, and no thread woken, with the lock held:
// the heap may first merge what the previous list left, and the walk would
// wait for that and for the wake-up.
class TMatReaders {
public:
    TMatReaders(int threads, int32_t version, TMatList &mats, TPartSource &source, qint64 size, qint64 partBytes)
        : m_version(version), m_mats(mats), m_source(source), m_size(size), m_partBytes(partBytes),
          m_parts(std::max<qint64>((size + partBytes - 1) / partBytes, 1)),
          m_chunkBytes(std::min(partBytes, std::max<qint64>(size, 1))),
          m_window(size_t(std::min<qint64>(2 * qint64(std::max(threads, 0)) + 2, m_parts))),
          m_spareMax(m_window.size() + size_t(std::max(threads, 0)) + 2)
    {
        // A task for each part and for each mat that goes on past its part.
        m_tasks.reserve(size_t(std::min<qint64>(2 * m_parts + 1, 4096)));
        // The parts are made here, so that the other threads seldom ask
        // their own heaps, which may first have to merge what the last list
        // left.
        m_spare.reserve(m_spareMax);
        while (m_spare.size() < std::min<size_t>(m_spareMax, size_t(m_parts) + 1))
            m_spare.push_back(Allocate(m_chunkBytes));
        for (int i = 0; i < threads; ++i) {
            try {
                m_threads.push_back(StartOwnThread([this] { Serve(); }));
            } catch (const std::system_error &) {
                break; // no more threads: the walk reads and Finish decodes
            }
        }
    }
    ~TMatReaders()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_threads.clear();
    }
    TMatReaders(const TMatReaders &) = delete;
    TMatReaders &operator=(const TMatReaders &) = delete;

    qint64 Parts() const { return m_parts; }

    // Part k (k at or after the last part asked for) once it is loaded,
    // read here if no thread has begun it; the parts after it are set to be
    // read and those before it are let go. Null when the device gave fewer
    // bytes than the part holds; raises what reading it raised.
    std::shared_ptr<TChunk> WaitPart(qint64 k)
    {
        std::vector<std::shared_ptr<TChunk>> released; // freed after the lock
        released.reserve(m_window.size());
        std::unique_lock lock(m_mutex);
        while (m_count > 0 && m_first < k) {
            TPart &gone = Slot(m_first);
            if (gone.state == TPart::Queued)
                --m_queued;
            Release(gone.chunk, released);
            gone = TPart();
            ++m_first;
            --m_count;
        }
        if (m_count == 0)
            m_first = k;
        int wakes = 0;
        while (m_count < qint64(m_window.size()) && m_first + m_count < m_parts) {
            Slot(m_first + m_count++) = TPart();
            ++m_queued;
            ++wakes;
        }
        // A thread at work reads the next part before it decodes; one is
        // woken when none is, or when the parts to read pile up.
        wakes = m_running == 0 || 2 * m_queued > qint64(m_window.size()) ? std::min(wakes, m_sleeping) : 0;
        TPart &part = Slot(k);
        if (part.state == TPart::Queued) {
            --m_queued;
            Load(lock, k, wakes);
            wakes = 0;
        }
        if (part.state == TPart::Loading) {
            if (wakes > 0) {
                lock.unlock();
                Wake(wakes);
                wakes = 0;
                lock.lock();
            }
            ++m_walkWaiting;
            m_loaded.wait(lock, [&] { return part.state != TPart::Loading; });
            --m_walkWaiting;
        }
        std::shared_ptr<TChunk> chunk = part.state == TPart::Loaded ? part.chunk : nullptr;
        const std::exception_ptr failed = part.failed;
        lock.unlock();
        Wake(wakes);
        if (failed)
            std::rethrow_exception(failed);
        return chunk;
    }

    // A part of capacity bytes or more, nothing loaded.
    std::shared_ptr<TChunk> NewChunk(qint64 capacity)
    {
        if (capacity <= m_chunkBytes) {
            std::lock_guard lock(m_mutex);
            if (std::shared_ptr<TChunk> c = TakeSpare())
                return c;
        }
        return Allocate(capacity);
    }

    // Decodes mats first..last - 1, which lie whole in the part from offset
    // at, the file holding notLoaded bytes after the part.
    void Add(std::shared_ptr<TChunk> chunk, qint64 at, qint64 notLoaded, size_t first, size_t last)
    {
        TTask task{std::move(chunk), at, notLoaded, first, last};
        int wakes = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.size() == m_tasks.capacity() && m_taskHead > 0) {
                m_tasks.erase(m_tasks.begin(), m_tasks.begin() + std::ptrdiff_t(m_taskHead));
                m_taskHead = 0;
            }
            m_tasks.push_back(std::move(task));
            // A thread at work wakes the next when it finds more to do, so
            // the walk only wakes one when none is.
            if (m_running == 0)
                wakes = std::min(1, m_sleeping);
        }
        Wake(wakes);
    }

    // Decodes what is left on this thread too, waits for the rest and
    // raises the first failure.
    void Finish()
    {
        std::unique_lock lock(m_mutex);
        m_queued = 0; // what follows the list is not needed
        for (;;) {
            if (m_taskHead < m_tasks.size()) {
                RunFirst(lock, 0);
                continue;
            }
            if (m_busy == 0)
                break;
            ++m_finishWaiting;
            m_idle.wait(lock);
            --m_finishWaiting;
        }
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    struct TPart {
        enum { Queued, Loading, Loaded, Short } state = Queued;
        std::shared_ptr<TChunk> chunk;
        std::exception_ptr failed;
    };
    struct TTask {
        std::shared_ptr<TChunk> chunk;
        qint64 at, notLoaded;
        size_t first, last;
    };

    TPart &Slot(qint64 k) { return m_window[size_t(k % qint64(m_window.size()))]; }

    std::shared_ptr<TChunk> Allocate(qint64 capacity) const
    {
        auto c = std::make_shared<TChunk>();
        c->data.reset(new char[size_t(std::max<qint64>(capacity, 1))]);
        c->capacity = capacity;
        return c;
    }

    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_queued == 0 && m_taskHead == m_tasks.size() && !m_stop) {
                ++m_sleeping;
                m_wake.wait(lock, [this] { return m_stop || m_queued > 0 || m_taskHead < m_tasks.size(); });
                --m_sleeping;
            }
            if (m_stop)
                return;
            ++m_running;
            // Parts come first: the walk waits for them. A thread that
            // leaves more to do wakes another.
            if (m_queued > 0) {
                qint64 k = m_first;
                while (Slot(k).state != TPart::Queued)
                    ++k;
                --m_queued;
                const bool more = m_queued > 0 || m_taskHead < m_tasks.size();
                Load(lock, k, more ? std::min(1, m_sleeping) : 0);
            } else {
                const bool more = m_tasks.size() - m_taskHead > 1;
                RunFirst(lock, more ? std::min(1, m_sleeping) : 0);
            }
            --m_running;
        }
    }

    void Wake(int threads)
    {
        for (; threads > 0; --threads)
            m_wake.notify_one();
    }

    // Reads part k, which is in the window, with the lock released, having
    // woken that many threads.
    void Load(std::unique_lock<std::mutex> &lock, qint64 k, int wakes)
    {
        Slot(k).state = TPart::Loading;
        std::shared_ptr<TChunk> chunk = TakeSpare();
        ++m_busy;
        lock.unlock();
        Wake(wakes);
        const qint64 bytes = std::min(m_partBytes, m_size - k * m_partBytes);
        bool whole = false;
        std::exception_ptr failed; // no memory for the part
        try {
            if (!chunk)
                chunk = Allocate(m_chunkBytes);
            whole = bytes <= 0 || m_source.Read(chunk->data.get(), k * m_partBytes, bytes);
            chunk->loaded = whole ? std::max<qint64>(bytes, 0) : 0;
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        // The walk may have gone past the part meanwhile.
        bool walkWaits = false;
        if (k >= m_first && k < m_first + m_count) {
            TPart &part = Slot(k);
            part.state = whole ? TPart::Loaded : TPart::Short;
            part.failed = failed;
            part.chunk = std::move(chunk);
            walkWaits = m_walkWaiting > 0;
        } else if (chunk) {
            Keep(chunk);
        }
        const bool idle = Idle();
        if (walkWaits || idle || chunk) {
            lock.unlock();
            if (walkWaits)
                m_loaded.notify_one();
            if (idle)
                m_idle.notify_all();
            chunk.reset();
            lock.lock();
        }
    }

    // A kept chunk, nothing loaded; null when none is kept.
    std::shared_ptr<TChunk> TakeSpare()
    {
        if (m_spare.empty())
            return nullptr;
        std::shared_ptr<TChunk> c = std::move(m_spare.back());
        m_spare.pop_back();
        c->loaded = 0;
        return c;
    }

    // Keeps a chunk no one else holds for a later part (it is still in the
    // cache), taking it from chunk; otherwise leaves chunk as it is.
    void Keep(std::shared_ptr<TChunk> &chunk)
    {
        if (chunk.use_count() == 1 && chunk->capacity == m_chunkBytes && m_spare.size() < m_spareMax)
            m_spare.push_back(std::move(chunk));
    }

    // Lets go of a chunk: kept, or handed to released to be freed.
    void Release(std::shared_ptr<TChunk> &chunk, std::vector<std::shared_ptr<TChunk>> &released)
    {
        if (chunk)
            Keep(chunk);
        if (chunk)
            released.push_back(std::move(chunk));
    }

    // One piece of work less; true when Finish waits for the last.
    bool Idle() { return --m_busy == 0 && m_taskHead == m_tasks.size() && m_finishWaiting > 0; }

    // Takes the first task and runs it with the lock released, having woken
    // that many threads.
    void RunFirst(std::unique_lock<std::mutex> &lock, int wakes)
    {
        TTask task = std::move(m_tasks[m_taskHead++]);
        ++m_busy;
        lock.unlock();
        Wake(wakes);
        std::exception_ptr error;
        try {
            const char *p = task.chunk->data.get() + task.at;
            TStreamReader stream(p, task.chunk->loaded - task.at, task.notLoaded);
            for (size_t i = task.first; i < task.last; ++i) {
                m_mats[i] = ReadNewMatRecord(stream, m_version);
            }
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && task.first < m_errorAt) {
            m_error = error;
            m_errorAt = task.first;
        }
        Keep(task.chunk);
        const bool idle = Idle();
        if (idle || task.chunk) {
            lock.unlock();
            if (idle)
                m_idle.notify_all();
            task.chunk.reset();
            lock.lock();
        }
    }

    const int32_t m_version;
    TMatList &m_mats;
    TPartSource &m_source;
    const qint64 m_size, m_partBytes, m_parts;
    const qint64 m_chunkBytes; // the size of every part's chunk
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle, m_loaded;
    // Parts m_first to m_first + m_count - 1, read or to be read, each in
    // slot k modulo the window's size; m_queued of them not yet begun.
    std::vector<TPart> m_window;
    const size_t m_spareMax; // chunks kept for later parts at the most
    qint64 m_first = 0, m_count = 0, m_queued = 0;
    // The tasks from m_taskHead on are still to be run.
    std::vector<TTask> m_tasks;
    size_t m_taskHead = 0;
    std::vector<std::shared_ptr<TChunk>> m_spare;
    int m_busy = 0, m_running = 0, m_sleeping = 0, m_walkWaiting = 0, m_finishWaiting = 0;
    bool m_stop = false;
    std::exception_ptr m_error;
    size_t m_errorAt = SIZE_MAX;
    std::vector<TOwnThread> m_threads;
};

// The parts are walked over in file order, as soon as each is read, while
// it is in the cache; the walk finds the mats that lie whole in a part,
// which are decoded on the other threads. A mat that goes on past its part
// is walked over in a copy of its own bytes. Null when the device gave fewer
// bytes than size.
constexpr qint64 PrefetchBytes = 16 * 1024;

std::optional<TMatList> ReadParts(TPartSource &source, qint64 size, int32_t version, int threads, qint64 partBytes)
{
    TMatList mats;
    TMatReaders readers(std::max(threads - 1, 0), version, mats, source, size, partBytes);
    std::shared_ptr<TChunk> chunk = readers.WaitPart(0);
    if (!chunk)
        return std::nullopt;
    // The first part holds the count (a shorter file fails here as any read
    // does).
    TStreamReader head(chunk->data.get(), chunk->loaded, size - chunk->loaded);
    const int32_t n = head.ReadCount(MatRecordMinSize);
    mats.resize(size_t(n));
    qint64 chunkAt = 0; // where the chunk's bytes lie in the file
    qint64 pos = head.Next() - chunk->data.get(); // where mat i begins
    size_t i = 0;
    while (i < size_t(n)) {
        // The mats that lie whole in the part from pos on.
        const qint64 at = pos - chunkAt;
        const qint64 notLoaded = size - chunkAt - chunk->loaded;
        TStreamReader stream(chunk->data.get() + at, chunk->loaded - at, notLoaded);
        const size_t first = i;
        // The part was read on another core: its bytes are asked into this
        // core's cache a little ahead of the walk, which then finds them
        // there rather than waiting for each line in turn.
        const char *const end = chunk->data.get() + chunk->loaded;
        const char *ahead = chunk->data.get() + at;
        try {
            for (; i < size_t(n); ++i) {
                for (const char *until = std::min(stream.Next() + PrefetchBytes, end); ahead < until; ahead += 64)
                    __builtin_prefetch(ahead);
                SkipMatRecord(stream, version);
                pos = chunkAt + (stream.Next() - chunk->data.get());
            }
        } catch (const TNotLoaded &) {
            // mat i goes on after the part
        }
        if (i > first)
            readers.Add(chunk, at, notLoaded, first, i);
        if (i == size_t(n))
            break;
        const qint64 partEnd = chunkAt + chunk->loaded;
        if (pos < partEnd) {
            // Mat i in a copy of its bytes, the part's and what follows,
            // twice as long each time it is not yet whole in it.
            const qint64 held = partEnd - pos;
            qint64 capacity = std::max({2 * held, partBytes / 16, TStreamReader::MinBufferBytes});
            std::shared_ptr<TChunk> joined;
            for (;;) {
                capacity = std::min(capacity, size - pos);
                std::shared_ptr<TChunk> next = readers.NewChunk(capacity);
                const qint64 copied = joined ? joined->loaded : held;
                std::memcpy(next->data.get(), joined ? joined->data.get() : chunk->data.get() + (pos - chunkAt),
                            size_t(copied));
                if (!source.Read(next->data.get() + copied, pos + copied, capacity - copied))
                    return std::nullopt;
                next->loaded = capacity;
                joined = std::move(next);
                TStreamReader one(joined->data.get(), joined->loaded, size - pos - joined->loaded);
                try {
                    SkipMatRecord(one, version);
                } catch (const TNotLoaded &) {
                    capacity *= 2;
                    continue;
                }
                readers.Add(joined, 0, size - pos - joined->loaded, i, i + 1);
                ++i;
                pos += one.Next() - joined->data.get();
                break;
            }
            if (i == size_t(n))
                break;
        }
        // On in the part pos lies in (the last when pos is the file's end).
        const qint64 k = std::min(pos / partBytes, readers.Parts() - 1);
        chunk.reset();
        chunk = readers.WaitPart(k);
        if (!chunk)
            return std::nullopt;
        chunkAt = k * partBytes;
    }
    chunk.reset();
    readers.Finish();
    return mats;
}

} // namespace

TMatList ReadMatRecordsOnThreads(QIODevice &device, qint64 size, int32_t version, int threads, qint64 partBytes)
{
    const qint64 start = device.pos();
    partBytes = std::max<qint64>(partBytes, TStreamReader::MinBufferBytes);
    size = std::max<qint64>(size, 0);
    {
        TPartSource source(device, start);
        std::optional<TMatList> mats = ReadParts(source, size, version, threads, partBytes);
        if (mats)
            return std::move(*mats);
    }
    // The device gave fewer bytes than it was to hold (a file cut while it
    // was read): read again from the start in file order, for what a read
    // of the device as it is now gives.
    if (!device.seek(start))
        throw EReadError(rsFileNotRead, device.errorString());
    TStreamReader stream(device, size, 64 * 1024);
    return ReadMatRecords(stream, version);
}
