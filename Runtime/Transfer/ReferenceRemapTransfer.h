#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferFlags.h"

// Answers, for each object reference visited, the instance ID to store.
class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Moves no data: visits every object reference of an object and hands its
// instance ID, with the meta flags in force at that field, to the functor.
class ReferenceRemapTransfer
{
public:
    ReferenceRemapTransfer(uint32_t flags, bool storeResults);

    uint32_t GetFlags() const { return m_Flags; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapping() const { return true; }
    bool IsDescribing() const { return false; }
    bool NeedsInstanceIDRemapping() const { return false; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() { return m_Functor; }
    bool GetStoreResults() const { return m_StoreResults; }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (!SerializeTraits<T>::kIsBasicType)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferRoot(T& object, const char* className) { object.Transfer(*this); }

    template<class T>
    void TransferBasicData(T&) {}
    template<class StringType>
    void TransferString(StringType&) {}
    template<class VectorType>
    void TransferVector(VectorType& data)
    {
        using Element = typename VectorType::value_type;
        if constexpr (!SerializeTraits<Element>::kIsBasicType)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }
    void Align() {}
    void TransferTypelessSize(int32_t&) {}
    void TransferTypelessData(int32_t, const void*) {}

    // One object reference: the functor's answer replaces the ID when results
    // are stored.
    void TransferPPtrID(int32_t& instanceID);

private:
    uint32_t m_Flags;
    GenerateIDFunctor* m_Functor = nullptr;
    std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> m_MetaFlags;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_StoreResults;
};
