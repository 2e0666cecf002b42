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

// What the pool's threads hand back. A thread touches the window's object
// only under the lock and only while it lives.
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
    std::vector<TDone> Done;
    int Running = 0;
    bool Posted = false;
    TMatThumbnails *Owner = nullptr;
};

TMatThumbnails::TMatThumbnails(QObject *parent) : QObject(parent), m_shared(std::make_shared<TShared>())
{
    m_shared->Owner = this;
}

int TMatThumbnails::MostAtOnce()
{
    // One on each of the pool's threads, at a lower priority than other
    // pool work: work started meanwhile takes the next thread that comes
    // free, and the window's thread is none of them.
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

TMatThumbnails::~TMatThumbnails()
{
    std::lock_guard lock(m_shared->Lock);
    m_shared->Owner = nullptr;
}

void TMatThumbnails::Request(TKVMat *mat, int height)
{
    if (!mat)
        return;
    const uint64_t ticket = m_nextTicket++;
    m_tickets[mat] = ticket;
    // The file's name is taken now: the pool's threads never touch the mat.
    m_queue.push_back(TJob{mat, ticket, mat->PicturePath(), height});
    Pump();
}

void TMatThumbnails::Forget(const TKVMat *mat)
{
    // A queued job whose ticket is gone is dropped when it comes up, a
    // result when it comes back.
    m_tickets.erase(mat);
}

void TMatThumbnails::ForgetAll()
{
    m_tickets.clear();
    m_queue.clear();
}

void TMatThumbnails::Hurry(const TKVMat *mat)
{
    const auto ticket = m_tickets.find(mat);
    if (ticket == m_tickets.end())
        return;
    const auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const TJob &j) {
        return j.Mat == mat && j.Ticket == ticket->second;
    });
    if (it == m_queue.end() || it == m_queue.begin())
        return;
    const TJob job = *it;
    m_queue.erase(it);
    m_queue.push_front(job);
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
    while (!m_queue.empty()) {
        const TJob job = m_queue.front();
        const auto ticket = m_tickets.find(job.Mat);
        if (ticket == m_tickets.end() || ticket->second != job.Ticket) {
            m_queue.pop_front();
            continue;
        }
        {
            std::lock_guard lock(m_shared->Lock);
            if (m_shared->Running >= MostAtOnce())
                return;
            ++m_shared->Running;
        }
        m_queue.pop_front();
        Begin(job);
    }
}

void TMatThumbnails::Begin(const TJob &job)
{
    StartOnPool(
        [shared = m_shared, job] {
            QImage picture = ThumbnailFromFile(job.Path, job.Height);
            std::lock_guard lock(shared->Lock);
            shared->Done.push_back(TShared::TDone{job.Mat, job.Ticket, job.Path, job.Height, std::move(picture)});
            --shared->Running;
            shared->Changed.notify_all();
            if (shared->Owner && !shared->Posted) {
                shared->Posted = true;
                QMetaObject::invokeMethod(shared->Owner, &TMatThumbnails::TakeDone, Qt::QueuedConnection);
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
    } while (!m_queue.empty() || Running() > 0);
}

int TMatThumbnails::Running() const
{
    std::lock_guard lock(m_shared->Lock);
    return m_shared->Running;
}

void TMatThumbnails::MakeQueuedHere()
{
    while (!m_queue.empty()) {
        const TJob job = m_queue.front();
        m_queue.pop_front();
        const auto ticket = m_tickets.find(job.Mat);
        if (ticket == m_tickets.end() || ticket->second != job.Ticket)
            continue;
        QImage picture = ThumbnailFromFile(job.Path, job.Height);
        std::lock_guard lock(m_shared->Lock);
        m_shared->Done.push_back(TShared::TDone{job.Mat, job.Ticket, job.Path, job.Height, std::move(picture)});
    }
}
