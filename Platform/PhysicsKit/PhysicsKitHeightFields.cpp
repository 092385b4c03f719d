/*
 * Stores grids of 16-bit height samples and turns them into collision shapes for the physics
 * library. A field points to its current grid, and each shape takes a counted reference to both
 * the field and the grid it was built over, so a reload can swap the field's grid while older
 * shapes keep reading theirs. A shape's pieces hang off a record in the user pointer of its outer
 * compound; contact smoothing, height queries and destruction all start from that record.
 */
#include <algorithm>
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Runtime/Core/LogAssert.h"

using namespace kit;

namespace
{
// MakeGrid reads the first sample unconditionally and sizes its storage from these numbers, so
// Create and Reload call this first. Two samples a side is the least that forms one cell.
bool IsUsableGrid(int rows, int columns, const int16_t* samples)
{
    return samples != nullptr && rows >= 2 && columns >= 2 && rows <= KitHeightField::kMaxSide && columns <= KitHeightField::kMaxSide;
}

HeightFieldGrid* MakeGrid(int rows, int columns, const int16_t* samples)
{
    HeightFieldGrid* grid = NewKit<HeightFieldGrid>();
    grid->rows = rows;
    grid->columns = columns;
    grid->samples.resize(size_t(rows) * size_t(columns));
    int16_t lowest = samples[0];
    int16_t highest = samples[0];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int16_t h = samples[size_t(r) * size_t(columns) + size_t(c)];
            // Input is row by row, storage column by column. With 2 rows and 3 columns, sample (0,
            // 1) comes from index 1 and goes to index 2.
            grid->samples[size_t(c) * size_t(rows) + size_t(r)] = h;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    grid->lowest = lowest;
    grid->highest = highest;
    return grid;
}

void ReleaseGrid(HeightFieldGrid* grid)
{
    // fetch_sub returns the count before the decrement, so just one caller sees 1 and deletes.
    if (grid != nullptr && grid->references.fetch_sub(1) == 1)
        DeleteKit(grid);
}

HeightFieldGrid* RetainGrid(HeightFieldImpl& field)
{
    // Reading the pointer and raising the count must happen under one lock; otherwise Reload could
    // swap and free the grid in between.
    std::lock_guard<std::mutex> lock(field.mutex);
    field.grid->references.fetch_add(1);
    return field.grid;
}
} // namespace

KitHeightField* KitHeightField::Create(int rows, int columns, const int16_t* samples)
{
    if (!IsUsableGrid(rows, columns, samples))
    {
        ErrorString("Cannot create a height field: it needs 2 to 8193 rows and columns of samples.");
        return nullptr;
    }
    HeightFieldImpl* field = NewKit<HeightFieldImpl>();
    field->grid = MakeGrid(rows, columns, samples);
    return field;
}

bool KitHeightField::Reload(int rows, int columns, const int16_t* samples)
{
    if (!IsUsableGrid(rows, columns, samples))
        return false;
    HeightFieldImpl* field = static_cast<HeightFieldImpl*>(this);
    std::lock_guard<std::mutex> lock(field->mutex);
    HeightFieldGrid* grid = field->grid;
    HeightFieldGrid* fresh = MakeGrid(rows, columns, samples);
    // Shapes read the grid's samples where they are and bound them by the
    // range they were made with: new samples of the same size and within
    // that range go into the same place, anything else becomes a new grid,
    // and the shapes made before keep the old one until they are made again.
    if (grid->rows == rows && grid->columns == columns && fresh->lowest >= grid->lowest && fresh->highest <= grid->highest)
    {
        // The stored range stays as it was, since existing shapes were bounded by it. With a range
        // of -10 to 50, samples from 0 to 40 are copied in and the range remains -10 to 50.
        std::copy(fresh->samples.begin(), fresh->samples.end(), grid->samples.begin());
        DeleteKit(fresh);
        return true;
    }
    field->grid = fresh;
    // This drops just the field's own reference; the old grid is freed here if no shape still
    // holds it.
    ReleaseGrid(grid);
    return true;
}

void KitHeightField::Release(KitHeightField* kitField)
{
    HeightFieldImpl* field = static_cast<HeightFieldImpl*>(kitField);
    if (field == nullptr || field->references.fetch_sub(1) != 1)
        return;
    ReleaseGrid(field->grid);
    DeleteKit(field);
}

int KitHeightField::GetRowCount() const { return static_cast<const HeightFieldImpl*>(this)->grid->rows; }
int KitHeightField::GetColumnCount() const { return static_cast<const HeightFieldImpl*>(this)->grid->columns; }

// Gives the raw, unscaled sample. Outside the grid the result is 0, which a caller can't tell from
// a real height of 0.
int16_t KitHeightField::GetSample(int row, int column) const
{
    const HeightFieldGrid* grid = static_cast<const HeightFieldImpl*>(this)->grid;
    if (row < 0 || column < 0 || row >= grid->rows || column >= grid->columns)
        return 0;
    return grid->samples[size_t(column) * size_t(grid->rows) + size_t(row)];
}

btCollisionShape* kit::CreateHeightFieldShape(const KitShapeDesc& desc)
{
    HeightFieldImpl* field = static_cast<HeightFieldImpl*>(desc.heightField);
    // Both references are given back in DestroyHeightFieldShape. The grid needs its own because a
    // reload may point the field elsewhere.
    field->references.fetch_add(1);
    HeightFieldGrid* grid = RetainGrid(*field);
    const btScalar lowest = btScalar(grid->lowest) * desc.heightScale;
    const btScalar highest = btScalar(grid->highest) * desc.heightScale;
    // The library reads its rows along x (its width) and its columns along
    // z, with (x, z) to (x + 1, z + 1) diagonals when the quad edges flip.
    btHeightfieldTerrainShape* terrain = NewKit<btHeightfieldTerrainShape>(grid->rows, grid->columns, grid->samples.data(), btScalar(desc.heightScale),
                                                                           lowest, highest, 1, true);
    // The vertical scale is 1 because the height scale was already passed to the constructor and
    // is in the bounds.
    terrain->setLocalScaling(btVector3(desc.rowScale, 1.0f, desc.columnScale));
    // The library centres its grid on the middle of its bounds; the offset
    // puts the first sample back at the shape's origin.
    const btVector3 centre(btScalar(grid->rows - 1) * 0.5f * desc.rowScale, (lowest + highest) * 0.5f, btScalar(grid->columns - 1) * 0.5f * desc.columnScale);
    btCompoundShape* placed = NewKit<btCompoundShape>(false, 1);
    // With 3 rows at a row scale of 2, the library puts the first sample at x = -2 and the offset
    // of 2 brings it to 0. Scaled heights from 10 to 30 are likewise shifted up by 20.
    placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
    HeightFieldCollision* record = NewKit<HeightFieldCollision>();
    record->placed = placed;
    record->terrain = terrain;
    record->field = field;
    record->grid = grid;
    // The table costs memory per triangle: larger grids go without it.
    if (grid->rows <= kMaxSmoothedHeightFieldSide && grid->columns <= kMaxSmoothedHeightFieldSide)
    {
        // Both sides must be within the limit: a grid of 1026 by 2 gets no table, while 1025 by
        // 1025 gets one covering 2,097,152 triangles.
        record->edges = NewKit<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(terrain, record->edges);
        record->edgeHolder = NewKit<btCollisionObject>();
        record->edgeHolder->setCollisionShape(terrain);
    }
    placed->setUserPointer(record);
    return placed;
}

// The compound doesn't own its child, so the terrain is deleted separately. The order matters:
// whatever points at the terrain goes first, and the grid is released after the terrain that reads
// its samples.
void kit::DestroyHeightFieldShape(btCollisionShape* shape)
{
    HeightFieldCollision* record = static_cast<HeightFieldCollision*>(shape->getUserPointer());
    DeleteKit(record->placed);
    if (record->edgeHolder != nullptr)
        DeleteKit(record->edgeHolder);
    if (record->edges != nullptr)
    {
        // Generating the edge info left the terrain pointing at this table, so the link is cut
        // before the table is freed.
        record->terrain->setTriangleInfoMap(nullptr);
        DeleteKit(record->edges);
    }
    DeleteKit(record->terrain);
    ReleaseGrid(record->grid);
    KitHeightField::Release(record->field);
    DeleteKit(record);
}

void kit::SmoothHeightFieldContact(btManifoldPoint& cp, const btCollisionShape* placed, const btCollisionObjectWrapper* triangleWrap,
    const btCollisionObjectWrapper* other, int partId, int index)
{
    const btCollisionObjectWrapper* fieldWrap = triangleWrap->m_parent;
    if (triangleWrap->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || fieldWrap == nullptr ||
        fieldWrap->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
        return;
    // A contact is left as it is when the grid has no edge table or the triangle belongs to a
    // terrain other than this record's.
    const auto* record = static_cast<const HeightFieldCollision*>(placed->getUserPointer());
    if (record == nullptr || record->edgeHolder == nullptr || fieldWrap->getCollisionShape() != record->terrain)
        return;
    // The triangle as the library expects it: on an object whose shape is
    // the terrain, where the terrain keeps its edge table, with the contact
    // point in the terrain's frame (the object's frame is the placed one).
    const btCollisionObjectWrapper view(fieldWrap, triangleWrap->getCollisionShape(), record->edgeHolder, triangleWrap->getWorldTransform(), partId,
        index);
    const btTransform& centring = record->placed->getChildTransform(0);
    cp.m_localPointB = centring.invXform(cp.m_localPointB);
    btAdjustInternalEdgeContacts(cp, &view, other, partId, index);
    // The adjustment may rewrite the local point, so the result is carried back to the compound's
    // frame, where the contact came from.
    cp.m_localPointB = centring(cp.m_localPointB);
}

namespace
{
// Returns the grid the shape was built over, which after a reload may differ from the field's
// current one. The kind is checked before the cast because the user pointer is read as a
// height-field record.
const kit::HeightFieldGrid* GridOf(const KitShape& kitShape, const KitShapeDesc*& desc)
{
    const kit::ShapeImpl& shape = static_cast<const kit::ShapeImpl&>(kitShape);
    desc = &shape.desc;
    if (shape.desc.kind != kKitShapeHeightField || shape.collision == nullptr)
        return nullptr;
    const auto* record = static_cast<const kit::HeightFieldCollision*>(shape.collision->getUserPointer());
    return record != nullptr ? record->grid : nullptr;
}
} // namespace

// On false the output arguments are left untouched. The scale holds row spacing in x, height scale
// in y and column spacing in z.
bool KitShape::GetHeightFieldGrid(int& rows, int& columns, Vector3f& scale) const
{
    const KitShapeDesc* desc = nullptr;
    const kit::HeightFieldGrid* grid = GridOf(*this, desc);
    if (grid == nullptr)
        return false;
    rows = grid->rows;
    columns = grid->columns;
    scale = Vector3f(desc->rowScale, desc->heightScale, desc->columnScale);
    return true;
}

// The height is relative to the shape's origin: a sample of 200 at a height scale of 0.01 gives 2.
// Any other kind of shape, or an index outside the grid, gives 0.
float KitShape::GetHeightFieldHeight(int row, int column) const
{
    const KitShapeDesc* desc = nullptr;
    const kit::HeightFieldGrid* grid = GridOf(*this, desc);
    if (grid == nullptr || row < 0 || column < 0 || row >= grid->rows || column >= grid->columns)
        return 0.0f;
    return float(grid->samples[size_t(column) * size_t(grid->rows) + size_t(row)]) * desc->heightScale;
}
