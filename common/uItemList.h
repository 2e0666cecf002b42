#pragma once
// A list that owns its items, as a vector of unique pointers does, with the
// items themselves held in blocks the list owns: reading a list of n items
// costs two allocations rather than n + 1.
//
// Items never move: a pointer to an item stays valid until that item is
// removed or the list is cleared or freed, whatever else is added or removed
// (the scene keeps pointers to the placed objects it shows). Elements are
// reached as TItemPtr, which reads like the unique pointer it replaces
// (get(), ->, *, a test for null) but owns nothing; a list may hold null
// entries as before.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class TItemPtr {
public:
    TItemPtr() = default;
    explicit TItemPtr(T *p) : m_p(p) {}
    T *get() const { return m_p; }
    T &operator*() const { return *m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const TItemPtr &a, const TItemPtr &b) { return a.m_p == b.m_p; }
    friend bool operator==(const TItemPtr &a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T *m_p = nullptr;
};

template <typename T>
class TItemList {
    using Entries = std::vector<TItemPtr<T>>;

public:
    using value_type = TItemPtr<T>;
    using size_type = size_t;
    // Entries are read-only: items are added, replaced and removed through
    // the list so that it can free them.
    using iterator = typename Entries::const_iterator;
    using const_iterator = typename Entries::const_iterator;

    TItemList() = default;
    TItemList(const TItemList &) = delete;
    TItemList &operator=(const TItemList &) = delete;
    TItemList(TItemList &&other) noexcept
        : m_items(std::move(other.m_items)), m_blocks(std::exchange(other.m_blocks, nullptr)),
          m_free(std::exchange(other.m_free, nullptr))
    {
        other.m_items.clear();
    }
    TItemList &operator=(TItemList &&other) noexcept
    {
        if (this != &other) {
            TItemList old(std::move(*this));
            m_items = std::move(other.m_items);
            other.m_items.clear();
            m_blocks = std::exchange(other.m_blocks, nullptr);
            m_free = std::exchange(other.m_free, nullptr);
        }
        return *this;
    }
    ~TItemList() { Release(); }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const TItemPtr<T> &operator[](size_t i) const { return m_items[i]; }
    const TItemPtr<T> &front() const { return m_items.front(); }
    const TItemPtr<T> &back() const { return m_items.back(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    // Room for n items in all, in one block.
    void reserve(size_t n)
    {
        m_items.reserve(n);
        if (n > m_items.size())
            Spare(n - m_items.size());
    }

    // Frees every item and the blocks that held them.
    void clear()
    {
        Release();
        m_items.clear();
    }

    // Appends a new item moved from *item (a null entry for nullptr).
    void push_back(std::unique_ptr<T> item)
    {
        if (!item) {
            m_items.push_back(TItemPtr<T>());
            return;
        }
        Append(std::move(*item));
    }

    // Appends a new item built from args and returns it.
    template <typename... Args>
    T *Append(Args &&...args)
    {
        m_items.reserve(m_items.size() + 1 > m_items.capacity() ? std::max<size_t>(4, 2 * m_items.size())
                                                                : m_items.capacity());
        void *slot = TakeSlot();
        T *item;
        try {
            item = new (slot) T(std::forward<Args>(args)...);
        } catch (...) {
            GiveSlot(slot);
            throw;
        }
        m_items.push_back(TItemPtr<T>(item)); // capacity reserved above: cannot throw
        return item;
    }

    // Removes and frees the entry at position; returns the entry after it.
    iterator erase(const_iterator position)
    {
        Destroy(position->get());
        return m_items.erase(position);
    }

    // Removes and frees the entries for which pred(const TItemPtr<T> &)
    // holds; returns how many went.
    template <typename Pred>
    size_t RemoveIf(Pred pred)
    {
        const auto first = std::stable_partition(m_items.begin(), m_items.end(),
                                                 [&](const TItemPtr<T> &p) { return !pred(p); });
        for (auto it = first; it != m_items.end(); ++it)
            Destroy(it->get());
        const size_t n = size_t(m_items.end() - first);
        m_items.erase(first, m_items.end());
        return n;
    }

private:
    // A block: this header, then capacity slots of which used were handed
    // out; blocks form a chain, the newest first.
    struct Block {
        Block *next;
        size_t capacity;
        size_t used;
    };
    static constexpr size_t SlotAlign = alignof(T) > alignof(void *) ? alignof(T) : alignof(void *);
    static constexpr size_t SlotSize = (std::max(sizeof(T), sizeof(void *)) + SlotAlign - 1) / SlotAlign * SlotAlign;
    static constexpr size_t HeaderSize = (sizeof(Block) + SlotAlign - 1) / SlotAlign * SlotAlign;
    static_assert(SlotAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "items need no extra alignment");

    static char *SlotAt(Block *b, size_t i) { return reinterpret_cast<char *>(b) + HeaderSize + i * SlotSize; }

    void Spare(size_t n)
    {
        size_t have = m_blocks ? m_blocks->capacity - m_blocks->used : 0;
        if (have >= n)
            return;
        auto *b = static_cast<Block *>(::operator new(HeaderSize + n * SlotSize));
        b->next = m_blocks;
        b->capacity = n;
        b->used = 0;
        m_blocks = b;
    }
    void *TakeSlot()
    {
        if (m_free) {
            void *p = m_free;
            m_free = *static_cast<void **>(p);
            return p;
        }
        if (!m_blocks || m_blocks->used == m_blocks->capacity)
            Spare(std::max<size_t>(4, m_items.size()));
        return SlotAt(m_blocks, m_blocks->used++);
    }
    void GiveSlot(void *p)
    {
        *static_cast<void **>(p) = m_free;
        m_free = p;
    }
    void Destroy(T *item)
    {
        if (!item)
            return;
        item->~T();
        GiveSlot(item);
    }
    void Release() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (const TItemPtr<T> &p : m_items)
                if (p)
                    p->~T();
        for (Block *b = m_blocks; b;) {
            Block *next = b->next;
            ::operator delete(b);
            b = next;
        }
        m_blocks = nullptr;
        m_free = nullptr;
    }

    Entries m_items;
    Block *m_blocks = nullptr;
    void *m_free = nullptr;
};
