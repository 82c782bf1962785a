/*
 * Join numbers places in call order and keeps the numbers not yet left in a set under the mutex. A
 * place's turn comes when its number is the smallest there, and leaving wakes every waiter.
 */
#include "runtime/turn_queue.h"

namespace kw {

TurnQueue::Place TurnQueue::join()
{
    std::lock_guard lock(mutex_);
    const std::uint64_t number = nextNumber_++;
    inLine_.insert(number);
    return Place(*this, number);
}

TurnQueue::Place::~Place()
{
    if (!queue_)
        return;
    {
        std::lock_guard lock(queue_->mutex_);
        queue_->inLine_.erase(number_);
    }
    // Every waiter re-checks: the one now first goes ahead, the others wait on.
    queue_->placeLeft_.notify_all();
}

bool TurnQueue::Place::hasTurn() const
{
    std::lock_guard lock(queue_->mutex_);
    return queue_->isFirstLocked(number_);
}

bool TurnQueue::Place::waitForTurn(std::stop_token stop)
{
    std::unique_lock lock(queue_->mutex_);
    // wait returns the predicate's last value, so false means the stop came first.
    return queue_->placeLeft_.wait(lock, stop, [&] { return queue_->isFirstLocked(number_); });
}

} // namespace kw
