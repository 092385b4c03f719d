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
template<class T>
void Implement(ClassCallbackFunction initialize = nullptr, ClassCallbackFunction cleanup = nullptr)
{
    ClassImplementation implementation;
    implementation.classID = T::kClassID;
    if constexpr (!std::is_abstract_v<T>)
    {
        implementation.factory = &ProduceObjectOfClass<T>;
        implementation.size = int(sizeof(T));
    }
    implementation.initialize = initialize;
    implementation.cleanup = cleanup;
    SetClassImplementation(implementation);
}

void RecordPhysics2DClasses(void*)
{
    Implement<Physics2DSettings>(&Physics2DSettings::InitializeClass, &Physics2DSettings::CleanupClass);
    Implement<Rigidbody2D>(&Rigidbody2D::InitializeClass);
    Implement<Collider2D>(&Collider2D::InitializeClass);
    Implement<CircleCollider2D>();
    Implement<PolygonCollider2D>();
    Implement<PolygonColliderBase2D>();
    Implement<BoxCollider2D>();
    Implement<EdgeCollider2D>();
    Implement<Joint2D>();
    Implement<AnchoredJoint2D>();
    Implement<SpringJoint2D>();
    Implement<DistanceJoint2D>();
    Implement<HingeJoint2D>();
    Implement<SliderJoint2D>();
    Implement<WheelJoint2D>();
    Implement<PhysicsMaterial2D>();
    // The module's registration order; a class whose base is not registered
    // yet registers its base first.
    static const int kClasses[] = {19, 50, 53, 58, 60, 69, 61, 68, 230, 229, 231, 232, 233, 234, 235, 62};
    RecordBuiltinClassCallbacks(kClasses, int(sizeof(kClasses) / sizeof(kClasses[0])));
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
