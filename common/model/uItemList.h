#pragma once
// A list that owns its items, as a vector of unique pointers does, with the
// items themselves held in blocks the list owns: a list of n items read from
// a file costs one allocation (items and entries together) rather than n + 1.
//
// Items never move: a pointer to an item stays valid until that item is
// removed or the list is cleared or freed, whatever else is added or removed
// (the scene keeps pointers to the placed objects it shows). Elements are
// reached as TItemPtr, which reads like the unique pointer it replaces
// (get(), ->, *, a test for null) but owns nothing; a list may hold null
// entries as before.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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
public:
    using value_type = TItemPtr<T>;
    using size_type = size_t;
    // Entries are read-only: items are added, moved and removed through the
    // list so that it can free them.
    using iterator = const TItemPtr<T> *;
    using const_iterator = const TItemPtr<T> *;

    TItemList() = default;
    TItemList(const TItemList &) = delete;
    TItemList &operator=(const TItemList &) = delete;
    TItemList(TItemList &&other) noexcept { Swap(other); }
    TItemList &operator=(TItemList &&other) noexcept
    {
        if (this != &other) {
            TItemList old(std::move(*this));
            Swap(other);
        }
        return *this;
    }
    ~TItemList() { Release(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TItemPtr<T> &operator[](size_t i) const { return m_entries[i]; }
    const TItemPtr<T> &front() const { return m_entries[0]; }
    const TItemPtr<T> &back() const { return m_entries[m_size - 1]; }
    const_iterator begin() const { return m_entries; }
    const_iterator end() const { return m_entries + m_size; }

    // Room for n items in all. A new list gets its items and its entries in
    // one block.
    void reserve(size_t n)
    {
        if (n <= m_capacity)
            return;
        if (!m_blocks && !m_entries) {
            Block *b = NewBlock(n, true);
            m_entries = EntriesOf(b);
            m_capacity = n;
            return;
        }
        GrowEntries(n);
        Spare(n - m_size);
    }

    // Frees every item and the blocks that held them.
    void clear()
    {
        Release();
        m_entries = nullptr;
        m_size = m_capacity = 0;
    }

    // Appends a new item moved from *item (a null entry for nullptr).
    void push_back(std::unique_ptr<T> item)
    {
        if (!item) {
            if (m_size == m_capacity)
                GrowEntries(std::max<size_t>(4, 2 * m_size));
            new (m_entries + m_size++) TItemPtr<T>();
            return;
        }
        Append(std::move(*item));
    }

    // Appends a new item built from args and returns it.
    template <typename... Args>
    T *Append(Args &&...args)
    {
        if (m_size == m_capacity)
            GrowEntries(std::max<size_t>(4, 2 * m_size));
        void *slot = TakeSlot();
        T *item;
        try {
            item = new (slot) T(std::forward<Args>(args)...);
        } catch (...) {
            GiveSlot(slot);
            throw;
        }
        new (m_entries + m_size++) TItemPtr<T>(item);
        return item;
    }

    // Appends n new items, each the T that make() returns (made in its
    // place): in a new list, one block holds them one after the other with
    // their entries. When make throws, a new list is left empty.
    template <typename Make>
    void AppendMade(size_t n, Make &&make)
    {
        if (m_size != 0 || m_blocks || m_entries) {
            for (size_t i = 0; i < n; ++i)
                Append(make());
            return;
        }
        reserve(n);
        if (n == 0)
            return;
        char *first = SlotAt(m_blocks, 0);
        try {
            for (; m_size < n; ++m_size) {
                T *item = new (first + m_size * SlotSize) T(make());
                new (m_entries + m_size) TItemPtr<T>(item);
                m_blocks->used = m_size + 1;
            }
        } catch (...) {
            clear();
            throw;
        }
    }

    // Appends n new default items, as AppendMade does.
    void AppendDefault(size_t n)
    {
        AppendMade(n, [] { return T(); });
    }

    // Removes and frees the entry at position; returns the entry after it.
    iterator erase(const_iterator position)
    {
        const size_t i = size_t(position - m_entries);
        Destroy(m_entries[i].get());
        std::copy(m_entries + i + 1, m_entries + m_size, m_entries + i);
        --m_size;
        return m_entries + i;
    }

    // Exchanges entries i and j; the items stay where they are.
    void Swap(size_t i, size_t j) { std::swap(m_entries[i], m_entries[j]); }

private:
    // A block: this header, then capacity slots of which used were handed
    // out (and, in the first block of a list, the entries); blocks form a
    // chain, the newest first.
    struct Block {
        Block *next;
        size_t capacity;
        size_t used;
    };
    static constexpr size_t SlotAlign = alignof(T) > alignof(void *) ? alignof(T) : alignof(void *);
    static constexpr size_t SlotSize = (std::max(sizeof(T), sizeof(void *)) + SlotAlign - 1) / SlotAlign * SlotAlign;
    static constexpr size_t HeaderSize = (sizeof(Block) + SlotAlign - 1) / SlotAlign * SlotAlign;
    static_assert(SlotAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "items need no extra alignment");
    static_assert(alignof(TItemPtr<T>) <= SlotAlign && std::is_trivially_copyable_v<TItemPtr<T>>);

    static char *SlotAt(Block *b, size_t i) { return reinterpret_cast<char *>(b) + HeaderSize + i * SlotSize; }
    static TItemPtr<T> *EntriesOf(Block *b) { return reinterpret_cast<TItemPtr<T> *>(SlotAt(b, b->capacity)); }

    void Swap(TItemList &other) noexcept
    {
        std::swap(m_entries, other.m_entries);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_ownEntries, other.m_ownEntries);
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_free, other.m_free);
    }
    Block *NewBlock(size_t n, bool withEntries)
    {
        auto *b = static_cast<Block *>(
            ::operator new(HeaderSize + n * SlotSize + (withEntries ? n * sizeof(TItemPtr<T>) : 0)));
        b->next = m_blocks;
        b->capacity = n;
        b->used = 0;
        m_blocks = b;
        return b;
    }
    // Entries for n in an array of their own; the old one, when it lies in
    // a block, goes with the block.
    void GrowEntries(size_t n)
    {
        auto *entries = static_cast<TItemPtr<T> *>(::operator new(n * sizeof(TItemPtr<T>)));
        if (m_size)
            std::memcpy(static_cast<void *>(entries), m_entries, m_size * sizeof(TItemPtr<T>));
        if (m_ownEntries)
            ::operator delete(m_entries);
        m_entries = entries;
        m_capacity = n;
        m_ownEntries = true;
    }
    void Spare(size_t n)
    {
        const size_t have = m_blocks ? m_blocks->capacity - m_blocks->used : 0;
        if (have < n)
            NewBlock(n, false);
    }
    void *TakeSlot()
    {
        if (m_free) {
            void *p = m_free;
            m_free = *static_cast<void **>(p);
            return p;
        }
        if (!m_blocks || m_blocks->used == m_blocks->capacity)
            Spare(std::max<size_t>(4, m_size));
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
            for (size_t i = 0; i < m_size; ++i)
                if (T *item = m_entries[i].get())
                    item->~T();
        if (m_ownEntries)
            ::operator delete(m_entries);
        m_ownEntries = false;
        for (Block *b = m_blocks; b;) {
            Block *next = b->next;
            ::operator delete(b);
            b = next;
        }
        m_blocks = nullptr;
        m_free = nullptr;
    }

    TItemPtr<T> *m_entries = nullptr;
    size_t m_size = 0, m_capacity = 0;
    bool m_ownEntries = false; // m_entries is an array of its own, not in a block
    Block *m_blocks = nullptr;
    void *m_free = nullptr;
};
