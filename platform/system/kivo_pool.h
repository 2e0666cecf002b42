#pragma once
// Work for later, done on Qt's global thread pool: the future gives its
// result when it is done, or throws what it threw. Destroying the future
// does not wait for the work; what the work uses must outlive it or be
// owned by it.

#include <QThreadPool>

#include <future>
#include <memory>
#include <type_traits>

template <class Work> std::future<std::invoke_result_t<Work>> RunOnPool(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
    return result;
}
