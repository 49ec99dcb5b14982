#pragma once
// Shared, reference-counted graphics records reached through handles.
//
// A record type derives from ResourceRecord and names its registry:
//
//     struct TextureRecord : ResourceRecord {
//         static ResourceRegistry<TextureRecord>& Registry();  // g_TextureRegistry
//         ...
//     };
//     class Texture : public ResourceHandle<TextureRecord> {
//     public:
//         ~Texture() override { ReleaseData(); }   // while still a Texture
//         void ReleaseDeviceData() override;       // free API objects of `shared`
//     };
//
// Copying a handle shares the record; the last release unlists the record,
// calls ReleaseDeviceData on the releasing handle, then deletes the record.
//
// The pool-rebuild thread copies handles while the main thread loads and
// releases them, so the count is atomic and each registry has its own lock.
// A registry lookup that shares a record (FindAndShare) never revives a
// record whose count already reached zero.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct ResourceRecord {
    std::atomic<int32_t> refCount{1};

    // Registry links (newest first); owned by the registry.
    ResourceRecord* registryPrev = nullptr;
    ResourceRecord* registryNext = nullptr;
    bool listed = false;

    ResourceRecord() = default;
    ResourceRecord(const ResourceRecord&) = delete;
    ResourceRecord& operator=(const ResourceRecord&) = delete;
};

// The global list of live records of one type, newest first. Constant-
// initialised and trivially destroyed, so it is usable from any static
// constructor and still valid while late globals release their handles.
template <class Record>
class ResourceRegistry {
public:
    constexpr ResourceRegistry() = default;
    ResourceRegistry(const ResourceRegistry&) = delete;
    ResourceRegistry& operator=(const ResourceRegistry&) = delete;

    void InsertFront(Record* record) {
        std::lock_guard<std::mutex> hold(m_lock);
        ResourceRecord* r = record;
        r->registryPrev = nullptr;
        r->registryNext = m_head;
        if (m_head) m_head->registryPrev = r;
        else m_tail = r;
        m_head = r;
        r->listed = true;
        ++m_count;
    }

    // False when the record was not listed.
    bool Remove(Record* record) {
        std::lock_guard<std::mutex> hold(m_lock);
        ResourceRecord* r = record;
        if (!r->listed) return false;
        if (r->registryPrev) r->registryPrev->registryNext = r->registryNext;
        else m_head = r->registryNext;
        if (r->registryNext) r->registryNext->registryPrev = r->registryPrev;
        else m_tail = r->registryPrev;
        r->registryPrev = r->registryNext = nullptr;
        r->listed = false;
        --m_count;
        return true;
    }

    // The first live record (newest first, or oldest first when asked) for
    // which match(const Record&) is true gets one more reference and is
    // returned; null when none matches.
    template <class Match>
    Record* FindAndShare(Match match, bool oldestFirst = false) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (ResourceRecord* r = oldestFirst ? m_tail : m_head; r;
             r = oldestFirst ? r->registryPrev : r->registryNext) {
            Record* rec = static_cast<Record*>(r);
            if (match(static_cast<const Record&>(*rec)) && TryShare(rec)) return rec;
        }
        return nullptr;
    }

    // Every live record for which match(const Record&) is true, newest
    // first, each with one more reference for the caller to adopt.
    template <class Match>
    std::vector<Record*> ShareAll(Match match) {
        std::vector<Record*> shared;
        std::lock_guard<std::mutex> hold(m_lock);
        for (ResourceRecord* r = m_head; r; r = r->registryNext) {
            Record* rec = static_cast<Record*>(r);
            if (match(static_cast<const Record&>(*rec)) && TryShare(rec)) shared.push_back(rec);
        }
        return shared;
    }

    // Calls visit(Record&) for every listed record under the registry lock,
    // newest first. The visitor must not create or release records of this
    // type.
    template <class Visit>
    void ForEach(Visit visit) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (ResourceRecord* r = m_head; r; r = r->registryNext) visit(*static_cast<Record*>(r));
    }

    bool Contains(const Record* record) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (ResourceRecord* r = m_head; r; r = r->registryNext)
            if (r == record) return true;
        return false;
    }

    int Count() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_count;
    }

    Record* Front() {
        std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<Record*>(m_head);
    }

private:
    // One more reference unless the count already reached zero (the record
    // is being released and must not come back).
    static bool TryShare(ResourceRecord* r) {
        int32_t count = r->refCount.load(std::memory_order_relaxed);
        while (count > 0 && !r->refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
        }
        return count > 0;
    }

    std::mutex m_lock;
    ResourceRecord* m_head = nullptr;
    ResourceRecord* m_tail = nullptr;
    int m_count = 0;
};

template <class Record>
class ResourceHandle {
public:
    ResourceHandle() = default;
    ResourceHandle(const ResourceHandle& other) : shared(other.shared) {
        if (shared) shared->refCount.fetch_add(1, std::memory_order_relaxed);
    }
    ResourceHandle& operator=(const ResourceHandle& other) {
        if (this == &other) return *this;
        Record* incoming = other.shared;
        // Take the new reference first: other may be the last holder of a
        // record that this handle's release would otherwise free.
        if (incoming) incoming->refCount.fetch_add(1, std::memory_order_relaxed);
        ReleaseData();
        shared = incoming;
        return *this;
    }
    // Derived handles call ReleaseData in their own destructor, while the
    // overridden ReleaseDeviceData can still run; here the handle is empty.
    virtual ~ResourceHandle() = default;

    // Frees what the record holds outside ordinary memory; `shared` is
    // still valid while it runs.
    virtual void ReleaseDeviceData() = 0;

    // Drops this handle's reference; the handle is empty afterwards.
    void ReleaseData() {
        Record* record = shared;
        if (!record) return;
        if (record->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Record::Registry().Remove(record);
            ReleaseDeviceData();
            delete record;
        }
        shared = nullptr;
    }

    // Releases the current record and starts a fresh one (count 1), listed
    // at the front of its registry.
    Record* NewRecord() {
        ReleaseData();
        Record* record = new Record();
        Record::Registry().InsertFront(record);
        shared = record;
        return record;
    }

    // Makes this handle share a record the caller already holds one
    // reference for (from ResourceRegistry::FindAndShare).
    void AdoptSharedRecord(Record* record) {
        ReleaseData();
        shared = record;
    }

    bool IsEmpty() const { return shared == nullptr; }
    int32_t RefCount() const { return shared ? shared->refCount.load(std::memory_order_relaxed) : 0; }

    Record* shared = nullptr;
};
