#include "Libraries/Vaultkeep/Vx2Records.h"
#include <algorithm>

namespace Vx2Records
{
namespace
{
template<class T>
void WriteArray(Vx2Writer& w, const std::vector<T>& v)
{
    Vx2Body::WriteCounted(w, v, false);
}

template<class T>
bool ReadArray(Vx2Reader& r, std::vector<T>& v)
{
    return Vx2Body::ReadArray(r, v);
}

// Reads the properties of a counted record in order while their index is
// below the stored count; a count above the known properties reads those.
template<class... Steps>
bool ReadCountedProperties(Vx2Reader& r, uint8_t& count, Steps&&... steps)
{
    if (!r.Read(count))
        return false;
    int index = 0;
    bool ok = true;
    ((ok = ok && (index++ >= count || steps())), ...);
    return ok;
}
} // namespace

void Write(Vx2Writer& w, const Vx2TextureRecord& v)
{
    w.WriteByte(6);
    w.Write(int32_t(v.png.size()));
    w.WriteRaw(v.png.data(), v.png.size());
    w.Write(v.filterMode);
    w.Write(v.anisoLevel);
    w.Write(v.wrapMode);
    w.Write(v.mipMapBias);
}

bool Read(Vx2Reader& r, Vx2TextureRecord& v)
{
    v = Vx2TextureRecord();
    return ReadCountedProperties(r, v.count,
        [&] {
            int32_t length;
            if (!r.Read(length))
                return false;
            if (length < 0)
            {
                r.Fail(kVx2InvalidData);
                return false;
            }
            if (!r.CheckCount(length, 1))
                return false;
            v.png.resize(size_t(length));
            return r.ReadBytes(v.png.data(), v.png.size());
        },
        [&] { return r.Read(v.filterMode); }, [&] { return r.Read(v.anisoLevel); }, [&] { return r.Read(v.wrapMode); },
        [&] { return r.Read(v.mipMapBias); });
}

void Write(Vx2Writer& w, const Vx2MeshRecord& v)
{
    const Vx2Settings& s = w.settings;
    uint8_t flags[8];
    s.MeshSettingsToByteArray(flags);
    // Seven flags follow whatever count the settings carry, and a reader
    // reads as many as the count says.
    flags[0] = 7;
    w.WriteRaw(flags, sizeof(flags));
    WriteArray(w, v.vertices);
    WriteArray(w, v.triangles);
    if (s.saveSubmeshes)
    {
        w.Write(int32_t(v.submeshes.size()));
        for (const std::vector<int32_t>& triangles : v.submeshes)
            WriteArray(w, triangles);
    }
    if (s.saveSkinning)
    {
        WriteArray(w, v.bindposes);
        WriteArray(w, v.boneWeights);
    }
    if (s.saveNormals)
        WriteArray(w, v.normals);
    if (s.saveUV)
        WriteArray(w, v.uv);
    if (s.saveUV2)
        WriteArray(w, v.uv2);
    if (s.saveTangents)
        WriteArray(w, v.tangents);
    if (s.saveColors)
        WriteArray(w, v.colors);
}

bool Read(Vx2Reader& r, Vx2MeshRecord& v)
{
    v = Vx2MeshRecord();
    std::vector<uint8_t> flags;
    if (!r.ReadMeshSettings(flags))
        return false;
    // The record's flags become the reader's and stay so for the records
    // after it; with fewer than four the reader's flags stay as they were,
    // and they say which arrays follow.
    r.settings.MeshSettingsFromByteArray(flags.data(), flags.size());
    const Vx2Settings& s = r.settings;
    if (!ReadArray(r, v.vertices) || !ReadArray(r, v.triangles))
        return false;
    if ((v.hasSubmeshes = s.saveSubmeshes))
    {
        int32_t count;
        if (!r.Read(count))
            return false;
        if (count < 0)
        {
            r.Fail(kVx2InvalidData);
            return false;
        }
        if (!r.CheckCount(count, 4))
            return false;
        v.submeshes.resize(size_t(count));
        for (std::vector<int32_t>& triangles : v.submeshes)
            if (!ReadArray(r, triangles))
                return false;
    }
    if ((v.hasSkinning = s.saveSkinning) && (!ReadArray(r, v.bindposes) || !ReadArray(r, v.boneWeights)))
        return false;
    if ((v.hasNormals = s.saveNormals) && !ReadArray(r, v.normals))
        return false;
    if ((v.hasUV = s.saveUV) && !ReadArray(r, v.uv))
        return false;
    if ((v.hasUV2 = s.saveUV2) && !ReadArray(r, v.uv2))
        return false;
    if ((v.hasTangents = s.saveTangents) && !ReadArray(r, v.tangents))
        return false;
    if ((v.hasColors = s.saveColors) && !ReadArray(r, v.colors))
        return false;
    return true;
}

void Write(Vx2Writer& w, const Vx2MaterialRecord& v)
{
    w.Write(v.shaderName);
    w.WriteByte(2);
    w.Write(v.hasColor);
    if (v.hasColor)
        w.Write(v.color);
    w.Write(int32_t(v.textures.size()));
    for (const Vx2MaterialTexture& t : v.textures)
    {
        w.Write(t.name);
        Write(w, t.texture);
        w.Write(t.offset);
        w.Write(t.scale);
    }
}

bool Read(Vx2Reader& r, Vx2MaterialRecord& v)
{
    v = Vx2MaterialRecord();
    if (!r.Read(v.shaderName))
        return false;
    return ReadCountedProperties(r, v.count,
        [&] { return r.Read(v.hasColor) && (!v.hasColor || r.Read(v.color)); },
        [&] {
            int32_t count;
            // A name, a texture record and two vectors: at least 18 bytes.
            if (!r.Read(count) || !r.CheckCount(count, 18))
                return false;
            v.textures.resize(size_t(std::max(count, 0)));
            for (Vx2MaterialTexture& t : v.textures)
                if (!r.Read(t.name) || !Read(r, t.texture) || !r.Read(t.offset) || !r.Read(t.scale))
                    return false;
            return true;
        });
}

void Write(Vx2Writer& w, const Vx2TransformRecord& v)
{
    w.WriteByte(4);
    w.Write(v.position);
    w.Write(v.rotation);
    w.Write(v.scale);
    w.Write(v.tag);
}

bool Read(Vx2Reader& r, Vx2TransformRecord& v)
{
    v = Vx2TransformRecord();
    return ReadCountedProperties(r, v.count, [&] { return r.Read(v.position); }, [&] { return r.Read(v.rotation); },
        [&] { return r.Read(v.scale); }, [&] { return r.Read(v.tag); });
}

void Write(Vx2Writer& w, const Vx2BoxColliderRecord& v)
{
    w.WriteByte(3);
    w.Write(v.center);
    w.Write(v.size);
    w.Write(v.isTrigger);
}

bool Read(Vx2Reader& r, Vx2BoxColliderRecord& v)
{
    v = Vx2BoxColliderRecord();
    return ReadCountedProperties(r, v.count, [&] { return r.Read(v.center); }, [&] { return r.Read(v.size); },
        [&] { return r.Read(v.isTrigger); });
}

void Write(Vx2Writer& w, const Vx2CapsuleColliderRecord& v)
{
    w.WriteByte(5);
    w.Write(v.center);
    w.Write(v.radius);
    w.Write(v.height);
    w.Write(v.direction);
    w.Write(v.isTrigger);
}

bool Read(Vx2Reader& r, Vx2CapsuleColliderRecord& v)
{
    v = Vx2CapsuleColliderRecord();
    return ReadCountedProperties(r, v.count, [&] { return r.Read(v.center); }, [&] { return r.Read(v.radius); },
        [&] { return r.Read(v.height); }, [&] { return r.Read(v.direction); }, [&] { return r.Read(v.isTrigger); });
}

void Write(Vx2Writer& w, const Vx2SphereColliderRecord& v)
{
    w.WriteByte(3);
    w.Write(v.center);
    w.Write(v.radius);
    w.Write(v.isTrigger);
}

bool Read(Vx2Reader& r, Vx2SphereColliderRecord& v)
{
    v = Vx2SphereColliderRecord();
    return ReadCountedProperties(r, v.count, [&] { return r.Read(v.center); }, [&] { return r.Read(v.radius); },
        [&] { return r.Read(v.isTrigger); });
}

void Write(Vx2Writer& w, const Vx2MeshColliderRecord& v)
{
    // A collider's mesh needs no tangents. The setting stays off for every
    // mesh this writer writes after it: other readers and writers of these
    // files rely on it.
    w.settings.saveTangents = false;
    w.WriteByte(4);
    Write(w, v.mesh);
    w.Write(v.convex);
    w.Write(false);
    w.Write(v.isTrigger);
}

bool Read(Vx2Reader& r, Vx2MeshColliderRecord& v)
{
    v = Vx2MeshColliderRecord();
    bool skipped;
    return ReadCountedProperties(r, v.count, [&] { return Read(r, v.mesh); }, [&] { return r.Read(v.convex); },
        [&] { return r.Read(skipped); }, [&] { return r.Read(v.isTrigger); });
}

// The lead byte 0 comes before the fields, which are read after it (a lead
// byte of any other value is damage). One weight follows per blend shape of
// the mesh, with no count: the mesh record holds no blend shapes, so a
// reader takes the whole floats left in the entry when the record is its
// value. Inside a collection nothing tells where the weights end, so they
// are neither written nor read there: written, they would be read as the
// next element. The mesh read back has no blend shapes to take them anyway.
void Write(Vx2Writer& w, const Vx2SkinnedMeshRendererRecord& v)
{
    w.WriteByte(0);
    WriteArray(w, v.bones);
    w.Write(v.localBounds);
    w.Write(v.quality);
    Write(w, v.mesh);
    if (w.elementDepth > 0)
        return;
    for (float weight : v.blendShapeWeights)
        w.Write(weight);
}

bool Read(Vx2Reader& r, Vx2SkinnedMeshRendererRecord& v)
{
    v = Vx2SkinnedMeshRendererRecord();
    uint8_t lead;
    if (!r.Read(lead))
        return false;
    if (lead != 0)
    {
        r.Fail(kVx2InvalidData);
        return false;
    }
    if (!ReadArray(r, v.bones) || !r.Read(v.localBounds) || !r.Read(v.quality) || !Read(r, v.mesh))
        return false;
    if (r.elementDepth > 0)
        return true;
    v.blendShapeWeights.resize(size_t(r.Remaining() / int64_t(sizeof(float))));
    for (float& weight : v.blendShapeWeights)
        if (!r.Read(weight))
            return false;
    return true;
}

void Write(Vx2Writer& w, const Vx2SpriteRecord& v)
{
    Write(w, v.texture);
    w.Write(v.rect);
    w.Write(v.pivot);
    w.Write(v.pixelsPerUnit);
    w.Write(v.name);
}

bool Read(Vx2Reader& r, Vx2SpriteRecord& v)
{
    v = Vx2SpriteRecord();
    return Read(r, v.texture) && r.Read(v.rect) && r.Read(v.pivot) && r.Read(v.pixelsPerUnit) && r.Read(v.name);
}
} // namespace Vx2Records
