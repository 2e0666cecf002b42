#include "simulator/uMatThumbnails.h"

#include "common/model/uKVCommands.h"
#include "common/model/uKVCommands_Pictures.h"
#include "platform/system/kivo_pool.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

// The queue and what the pool's threads hand back, shared under the lock.
// A thread touches the window's object only under the lock and only while
// it lives.
struct TMatThumbnails::TShared {
    struct TDone {
        TKVMat *Mat;
        uint64_t Ticket;
        QString Path;
        int Height;
        QImage Picture;
    };
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TJob> Queue;
    std::vector<TDone> Done;
    int Running = 0;
    bool Posted = false;
    TMatThumbnails *Owner = nullptr;
};

namespace {
// Pictures a pool thread makes before it gives way to other pool work.
constexpr int JobsAtATime = 4;
} // namespace

TMatThumbnails::TMatThumbnails(QObject *parent) : QObject(parent), m_shared(std::make_shared<TShared>())
{
    m_shared->Owner = this;
}

int TMatThumbnails::MostAtOnce()
{
    // One on each of the pool's threads, at a lower priority than other
    // pool work: a thread takes the next few pictures of the queue itself,
    // then gives way to any work started meanwhile. The window's thread is
    // none of them.
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

TMatThumbnails::~TMatThumbnails()
{
    std::lock_guard lock(m_shared->Lock);
    m_shared->Owner = nullptr;
    m_shared->Queue.clear();
}

void TMatThumbnails::Request(TKVMat *mat, int height)
{
    if (!mat)
        return;
    const uint64_t ticket = m_nextTicket++;
    const bool again = m_tickets.count(mat) != 0;
    m_tickets[mat] = ticket;
    {
        std::lock_guard lock(m_shared->Lock);
        // What was asked before for the mat is not made.
        if (again)
            DropQueued(mat);
        // The file's name is taken now: the pool's threads never touch the mat.
        m_shared->Queue.push_back(TJob{mat, ticket, mat->PicturePath(), height});
    }
    Pump();
}

void TMatThumbnails::DropQueued(const TKVMat *mat)
{
    auto &q = m_shared->Queue;
    q.erase(std::remove_if(q.begin(), q.end(), [mat](const TJob &j) { return j.Mat == mat; }), q.end());
}

void TMatThumbnails::Forget(const TKVMat *mat)
{
    // A result whose ticket is gone is dropped when it comes back.
    if (m_tickets.erase(mat) == 0)
        return;
    std::lock_guard lock(m_shared->Lock);
    DropQueued(mat);
}

void TMatThumbnails::ForgetAll()
{
    m_tickets.clear();
    std::lock_guard lock(m_shared->Lock);
    m_shared->Queue.clear();
}

void TMatThumbnails::Hurry(const TKVMat *mat)
{
    if (m_tickets.count(mat) == 0)
        return;
    std::lock_guard lock(m_shared->Lock);
    auto &q = m_shared->Queue;
    const auto it = std::find_if(q.begin(), q.end(), [&](const TJob &j) { return j.Mat == mat; });
    if (it == q.end() || it == q.begin())
        return;
    const TJob job = *it;
    q.erase(it);
    q.push_front(job);
}

void TMatThumbnails::Start()
{
    if (m_started)
        return;
    m_started = true;
    Pump();
}

void TMatThumbnails::Pump()
{
    if (!m_started)
        return;
    std::lock_guard lock(m_shared->Lock);
    const int most = MostAtOnce();
    while (m_shared->Running < most && m_shared->Running < int(m_shared->Queue.size())) {
        ++m_shared->Running;
        Begin(m_shared);
    }
}

void TMatThumbnails::Begin(const std::shared_ptr<TShared> &shared)
{
    StartOnPool(
        [shared] {
            for (int made = 0;; ++made) {
                TJob job;
                {
                    std::lock_guard lock(shared->Lock);
                    if (shared->Queue.empty() || made == JobsAtATime) {
                        // Given way: the thread comes back after the work
                        // started meanwhile.
                        if (!shared->Queue.empty())
                            Begin(shared);
                        else
                            --shared->Running;
                        shared->Changed.notify_all();
                        return;
                    }
                    job = shared->Queue.front();
                    shared->Queue.pop_front();
                }
                QImage picture = ThumbnailFromFile(job.Path, job.Height);
                std::lock_guard lock(shared->Lock);
                shared->Done.push_back(TShared::TDone{job.Mat, job.Ticket, job.Path, job.Height, std::move(picture)});
                if (shared->Owner && !shared->Posted) {
                    shared->Posted = true;
                    QMetaObject::invokeMethod(shared->Owner, &TMatThumbnails::TakeDone, Qt::QueuedConnection);
                }
            }
        },
        -1);
}

void TMatThumbnails::TakeDone()
{
    std::vector<TShared::TDone> done;
    {
        std::lock_guard lock(m_shared->Lock);
        done.swap(m_shared->Done);
        m_shared->Posted = false;
    }
    bool given = false;
    for (TShared::TDone &d : done) {
        const auto ticket = m_tickets.find(d.Mat);
        if (ticket == m_tickets.end() || ticket->second != d.Ticket)
            continue;
        m_tickets.erase(ticket);
        // A mat whose picture was renamed since it was asked for is asked
        // for again.
        if (d.Mat->PicturePath() != d.Path) {
            Request(d.Mat, d.Height);
            continue;
        }
        if (!d.Picture.isNull()) {
            d.Mat->Thumbnail = std::move(d.Picture);
            given = true;
        }
    }
    Pump();
    if (given)
        emit Ready();
}

void TMatThumbnails::Finish()
{
    // What is queued is made here, beside what the pool's threads make.
    do {
        MakeQueuedHere();
        {
            std::unique_lock lock(m_shared->Lock);
            m_shared->Changed.wait(lock, [this] { return m_shared->Running == 0; });
        }
        TakeDone();
    } while (Queued() > 0 || Running() > 0);
}

int TMatThumbnails::Running() const
{
    std::lock_guard lock(m_shared->Lock);
    return m_shared->Running;
}

int TMatThumbnails::Queued() const
{
    std::lock_guard lock(m_shared->Lock);
    return int(m_shared->Queue.size());
}

void TMatThumbnails::MakeQueuedHere()
{
    for (;;) {
        TJob job;
        {
            std::lock_guard lock(m_shared->Lock);
            if (m_shared->Queue.empty())
                return;
            job = m_shared->Queue.front();
            m_shared->Queue.pop_front();
        }
        QImage picture = ThumbnailFromFile(job.Path, job.Height);
        std::lock_guard lock(m_shared->Lock);
        m_shared->Done.push_back(TShared::TDone{job.Mat, job.Ticket, job.Path, job.Height, std::move(picture)});
    }
}
