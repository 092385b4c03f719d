// The harness itself: each kind of wrong row fails the table and is named
// in the report.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace
{
void CheckOne(const InventoryRow& row)
{
    CheckInventoryTable({"Harness", "TevloUserInterface", &row, 1, nullptr, 0});
}
void CheckProperty(const PropertyRow& row)
{
    CheckInventoryTable({"Harness", "TevloUserInterface", nullptr, 0, &row, 1});
}
} // namespace

TEST(ScriptInventoryHarness, RowsThatDifferFromTheRuntimeFailAndAreNamed)
{
    struct Case
    {
        InventoryRow row;
        const char* report;
    };
    const Case cases[] = {
        {Method("TevloEngine.UI.Text", "get_fontSize", "", "System.Single"), "returns System.Int32"},
        {Method("TevloEngine.UI.Text", "set_fontSize", "System.Single", "System.Void"), "missing; there are (System.Int32)"},
        {Static("TevloEngine.UI.Text", "get_text", "", "System.String"), "not static"},
        {Method("TevloEngine.UI.Text", "GetTextAnchorPivot", "TevloEngine.TextAnchor", "TevloEngine.Vector2"), "static"},
        {Field("TevloEngine.UI.Text", "m_Text", "System.Int32"), "field type is System.String"},
        {Base("TevloEngine.UI.Text", "TevloEngine.UI.Graphic"), "base is TevloEngine.UI.MaskableGraphic"},
        {ValueType("TevloEngine.UI.Text"), "not a value type"},
        {EnumValue("TevloEngine.UI.CanvasScaler/Unit", "Points", "4"), "value is 3"},
        {Method("TevloEngine.UI.NoSuchClass", "Update", "", nullptr), "class not found"},
        {Method("TevloEngine.UI.Text", "set_text", "NoSuch.Type", nullptr), "parameter type NoSuch.Type not found"},
        {InternalCall("TevloEngine.GUI", "NoSuchCall()"), "internal call not registered"},
        {Later(Method("TevloEngine.UI.Text", "get_text", "", "System.String")), "drop the mark"},
        {Method("TevloEngine.AttributeHelperEngine", ".ctor", "", "System.Void"), "only System.Object declares it"},
        {Serialized("TevloEngine.GUIContent", "s_Text"), "no SerializeField record"},
        {FormerName("TevloEngine.Events.PersistentCall", "m_CallState", "state"), "former names are \"m_Enabled\", \"enabled\""},
        {DefaultValue("TevloEngine.Transform", "Translate", "TevloEngine.Vector3,TevloEngine.Space", 1, "Space.World"),
            "default is \"Space.Self\""},
        {DefaultValue("TevloEngine.Transform", "Rotate", "TevloEngine.Vector3", 0, "Space.Self"), "no DefaultValue record"},
        {ClassAttribute("TevloEngine.Terrain", "TevloEngine.AddComponentMenu", "m_AddComponentMenu", "Terrain"),
            "m_AddComponentMenu is \"\""},
        {ClassAttribute("TevloEngine.GUIContent", "TevloEngine.ExecuteInEditMode"), "no such record"},
        {Implements("TevloEngine.Transform", "System.IDisposable"), "does not implement it"},
        {Implements("TevloEngine.WWW", "TevloEngine.Object"), "is not an interface"},
        {FieldDefault("TevloEngine.Events.PersistentCall", "m_CallState", "Off"), "holds 2"},
        {FieldDefault("TevloEngine.Events.PersistentCall", "m_Arguments", "null"), "holds an object"},
        {FieldAttribute("TevloEngine.TextureFormat", "PVRTC_RGB2", "System.ObsoleteAttribute"), "no such record"},
        {MethodAttribute("TevloEngine.Terrain", "get_splatmapDistance", "", "System.ObsoleteAttribute", "_message", "x"),
            "_message is \"use basemapDistance\""},
        {RequiredComponents("TevloEngine.UI.Graphic", "TevloEngine.Camera"), "answer is [TevloEngine."},
        {DisallowsMultiple("TevloEngine.UI.Button", ""), "answer is TevloEngine.UI.Selectable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row.member);
        EXPECT_NONFATAL_FAILURE(CheckOne(c.row), c.report);
    }
}

TEST(ScriptInventoryHarness, APropertyReadBackOtherThanExpectedFails)
{
    EXPECT_NONFATAL_FAILURE(CheckProperty({"TevloEngine.UI.Text", "fontSize", "20", "21"}), "read back 20");
    EXPECT_NONFATAL_FAILURE(CheckProperty({"TevloEngine.UI.Text", "text", "a", "b"}), "read back a");
    EXPECT_NONFATAL_FAILURE(CheckProperty({"TevloEngine.UI.Text", "noSuchProperty", "1", nullptr}), "no getter");
}
