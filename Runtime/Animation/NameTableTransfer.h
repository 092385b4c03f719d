#pragma once
#include <cstdint>
#include <type_traits>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The "m_TOS" map of an animation asset: path and name hashes to their
// texts. A read refuses a count the bytes left cannot hold (each entry is at
// least a key and a text length) and keeps the first text of a key stored
// twice; it stops at the first entry past the end of the data.
template<class NameTable, class TransferFunction>
void TransferNameTable(TransferFunction& transfer, NameTable& table)
{
    using Text = typename NameTable::mapped_type;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.BeginField("m_TOS", "map", &table, 0);
        int32_t count = 0;
        transfer.BeginArrayField("Array", "Array", &count, 0);
        uint32_t key = 0;
        Text text;
        transfer.BeginField("data", "pair", &key, 0);
        transfer.Transfer(key, "first");
        transfer.Transfer(text, "second");
        transfer.EndField();
        transfer.EndArrayField();
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        int32_t count = int32_t(table.size());
        transfer.Transfer(count, "size");
        for (auto& [key, text] : table)
        {
            uint32_t id = key;
            transfer.Transfer(id, "first");
            transfer.Transfer(text, "second");
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        table.clear();
        int32_t count = 0;
        transfer.Transfer(count, "size");
        if (transfer.CheckCount(count, 8))
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                uint32_t id = 0;
                Text text;
                transfer.Transfer(id, "first");
                transfer.Transfer(text, "second");
                table.emplace(id, text);
            }
    }
}
