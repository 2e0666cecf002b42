#pragma once
// The thumbnails of the listed mats, made from their picture files on the
// thread pool. A list of any length is listed at once; each mat's thumbnail
// is given to it, on the window's thread, when its picture is ready, and the
// list is told to draw it.

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

class TKVMat;

class TMatThumbnails : public QObject {
    Q_OBJECT
public:
    explicit TMatThumbnails(QObject *parent = nullptr);
    // The pictures being made are not waited for; their results are dropped.
    ~TMatThumbnails() override;

    // Queues the mat's thumbnail, height pixels high, from its picture file
    // (TKVMat::MakeThumbnail: a missing or unreadable file leaves the
    // thumbnail as it is). Asking again for the same mat replaces what was
    // asked before.
    void Request(TKVMat *mat, int height);
    // The mat's queued thumbnail is not wanted any more: a thumbnail made on
    // the spot replaces it, or the mat is about to be freed. Every mat asked
    // for must be forgotten before it is freed.
    void Forget(const TKVMat *mat);
    void ForgetAll();
    // A mat about to be shown without its thumbnail: made before the others.
    void Hurry(const TKVMat *mat);
    // Begins making the queued thumbnails, MostAtOnce() at a time; until
    // the first call they only queue (the program's start goes first).
    void Start();
    // Makes every queued thumbnail now, on this thread and the pool's, and
    // gives each to its mat before it returns.
    void Finish();
    // Thumbnails asked for and not given yet.
    int Waiting() const { return int(m_tickets.size()); }
    // Thumbnails made at once on the pool: one a thread of it.
    static int MostAtOnce();

signals:
    // Some mats were given their thumbnails.
    void Ready();

private:
    struct TJob {
        TKVMat *Mat = nullptr;
        uint64_t Ticket = 0;
        QString Path;
        int Height = 0;
    };
    struct TShared;
    void Pump();
    // A pool thread taking jobs of the queue, a few, then giving way.
    static void Begin(const std::shared_ptr<TShared> &shared);
    // Under the lock: the mat's queued jobs leave the queue.
    void DropQueued(const TKVMat *mat);
    void MakeQueuedHere();
    int Running() const;
    int Queued() const;
    // Gives the pictures made to their mats.
    void TakeDone();
    bool m_started = false;
    uint64_t m_nextTicket = 1;
    // The latest ticket of each mat asked for and not given its picture.
    std::unordered_map<const TKVMat *, uint64_t> m_tickets;
    std::shared_ptr<TShared> m_shared;
};
