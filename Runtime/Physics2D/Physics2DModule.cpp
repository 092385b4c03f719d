/*
 * Offers the 2D physics classes to the engine in steps, each handing over the next as a function
 * pointer. Installing only stores a registration function under the module's slot; that function,
 * once called, passes on the one that fills in the class list. So no class is registered at
 * install time.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
void RecordPhysics2DClasses(void*)
{
    // Only the settings entry has a cleanup hook, because its initialize hook also starts 2D
    // physics and registers an unload callback.
    RegisterEngineClasses({
        EngineClass<Physics2DSettings>({.initialize = &Physics2DSettings::InitializeClass, .cleanup = &Physics2DSettings::CleanupClass}),
        EngineClass<Rigidbody2D>({.initialize = &Rigidbody2D::InitializeClass}),
        EngineClass<Collider2D>({.initialize = &Collider2D::InitializeClass}),
        EngineClass<CircleCollider2D>(),
        EngineClass<PolygonCollider2D>(),
        EngineClass<PolygonColliderBase2D>(),
        EngineClass<BoxCollider2D>(),
        EngineClass<EdgeCollider2D>(),
        EngineClass<Joint2D>(),
        EngineClass<AnchoredJoint2D>(),
        EngineClass<SpringJoint2D>(),
        EngineClass<DistanceJoint2D>(),
        EngineClass<HingeJoint2D>(),
        EngineClass<SliderJoint2D>(),
        EngineClass<WheelJoint2D>(),
        EngineClass<PhysicsMaterial2D>(),
    });
    RecordModuleClasses(kPhysics2DModule);
}

void RegisterPhysics2DModule()
{
    RegisterModule(EngineModule{&RecordPhysics2DClasses, nullptr});
}
}

void InstallPhysics2DModule()
{
    SetStaticModuleRegistration(kPhysics2DModule, &RegisterPhysics2DModule);
}
