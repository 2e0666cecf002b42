#pragma once
// Every thread the programs start, starts here: work for later on Qt's
// global thread pool, threads of their own, and the one Qt thread a GL
// context moves to.
//
// Pool work goes through StartOnPool (or its reserved-thread and try-start
// forms): a ThreadSanitizer build cannot see the locks inside Qt, which is
// not built with it, so the order the pool's queue gives (everything the
// starting thread did before the start, before the work) is told to it
// here. In other builds the calls are empty.

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIVO_POOL_TSAN 1
#endif
#endif
#if defined(KIVO_POOL_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

// A hand-over through Qt's own locks (a queued call, a thread waited for
// with QThread::wait) told to a ThreadSanitizer build: everything the
// thread did before HandOver(tag) comes before what another thread does
// after TakeOver(tag) with the same tag.
inline void HandOver([[maybe_unused]] const void *tag)
{
#if defined(KIVO_POOL_TSAN)
    __tsan_release(const_cast<void *>(tag));
#endif
}
inline void TakeOver([[maybe_unused]] const void *tag)
{
#if defined(KIVO_POOL_TSAN)
    __tsan_acquire(const_cast<void *>(tag));
#endif
}

namespace kivo_pool_detail {
// The work, handed over once it is made; the pool deletes it after it ran.
template <class Work> class THandedOver final : public QRunnable {
public:
    explicit THandedOver(Work work) : m_work(std::move(work))
    {
        setAutoDelete(true);
        HandOver(this);
    }
    void run() override
    {
        TakeOver(this);
        m_work();
    }

private:
    Work m_work;
};
} // namespace kivo_pool_detail

template <class Work> void StartOnPool(Work work, int priority = 0)
{
    QThreadPool::globalInstance()->start(new kivo_pool_detail::THandedOver<Work>(std::move(work)), priority);
}

// On a thread of the pool kept for this work: reserved now, so that it
// starts at once even when every thread of the pool is busy.
template <class Work> void StartOnReservedThread(Work work)
{
    QThreadPool::globalInstance()->reserveThread();
    QThreadPool::globalInstance()->startOnReservedThread(new kivo_pool_detail::THandedOver<Work>(std::move(work)));
}

// Only when a thread is free now; false (nothing started) otherwise.
template <class Work> bool TryStartOnPool(Work work)
{
    auto *task = new kivo_pool_detail::THandedOver<Work>(std::move(work));
    if (QThreadPool::globalInstance()->tryStart(task))
        return true;
    delete task;
    return false;
}

// The future gives the work's result when it is done, or throws what it
// threw. Destroying the future does not wait for the work; what the work
// uses must outlive it or be owned by it.
template <class Work> std::future<std::invoke_result_t<Work>> RunOnPool(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    StartOnPool([task] { (*task)(); });
    return result;
}

// ---- Threads of their own
// For work that must not queue behind the pool's (parts of a file read side
// by side, bands of a picture, the designer's load) or that runs while the
// pool's threads are being started. A start that finds no thread throws
// std::system_error.

// A thread joined when its owner lets it go.
using TOwnThread = std::jthread;
template <class Work> TOwnThread StartOwnThread(Work work)
{
    return TOwnThread(std::move(work));
}

// The future gives the work's result or throws what it threw; the last
// holder of the future waits for the work when it lets it go.
template <class Work> std::future<std::invoke_result_t<Work>> RunOnOwnThread(Work work)
{
    return std::async(std::launch::async, std::move(work));
}

// A Qt thread, for work that needs a Qt object of its own thread (a GL
// context moved to it): the caller moves the object, then starts it, and
// waits for it with QThread::wait. What the work did before HandOver(tag)
// reaches the waiter through TakeOver(tag).
template <class Work> QThread *MakeQtThread(Work work)
{
    return QThread::create(std::move(work));
}
