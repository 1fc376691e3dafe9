#pragma once
// MaidLocationManager: the routes of the maid's three jobs, placed once in the level: for each job the
// spots where she imitates her work and the spots she sweeps. Nothing is taken from them; she reads the
// routes of her job whole.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"

#include <vector>

namespace hp {

class MaidLocationManager : public Singleton<MaidLocationManager> {
    HP_COMPONENT(MaidLocationManager)
public:
    using Markers = std::vector<Ref<Transform>>;

    const Markers& Job_1() const { return _job_1; }
    const Markers& Job_2() const { return _job_2; }
    const Markers& Job_3() const { return _job_3; }
    const Markers& Cleaning_1() const { return _cleaning_1; }
    const Markers& Cleaning_2() const { return _cleaning_2; }
    const Markers& Cleaning_3() const { return _cleaning_3; }

private:
    Markers _job_1; ///< in walking order, as every route here
    Markers _job_2;
    Markers _job_3;
    Markers _cleaning_1;
    Markers _cleaning_2;
    Markers _cleaning_3;
};

} // namespace hp
