/*
 * Ties display objects to bodies in a Box2D world and keeps the two in step. addBody makes a box
 * from the object's drawn size and gives the object a link; through it a move or removal by game
 * code reaches the body, while update steps the world and writes changed poses back. Contacts met
 * in a step are queued and told to listeners after it, when the world may be changed again, and
 * bodies dropped in a step are destroyed after it. Links, contacts and touch joints name a body by
 * id, so a stale one finds nothing.
 */
#include "engine/physics.hpp"

#include "engine/runtime.hpp"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Objects live in content units and bodies in metres: an object 60 units wide is a body 2 metres
// wide.
constexpr float unitsPerMetre = 30;
// Every step has this length whatever the frame time, so world time advances with the number of
// updates, not with the clock.
constexpr float stepSeconds = 1.0f / 60;
constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;
constexpr float radiansPerDegree = std::numbers::pi_v<float> / 180;
// Below this a box has no area Box2D can give a mass to.
constexpr float smallestBox = 0.5f; // content units
// Touch joints: a spring of this frequency and damping ratio, at most this many times the body's weight.
constexpr float touchFrequency = 10; // Hz
constexpr float touchDamping = 0.7f;
constexpr float touchForceTimesWeight = 1000;

b2Vec2 toWorld(Point p) {
    return {p.x / unitsPerMetre, p.y / unitsPerMetre};
}
Point toContent(b2Vec2 v) {
    return {v.x * unitsPerMetre, v.y * unitsPerMetre};
}

// Read from where the transform sends the x axis, so a positive scale does not change the result.
float contentDegrees(const Affine& t) {
    return std::atan2(t.b, t.a) / radiansPerDegree;
}

b2BodyType toBox2d(BodyType type) {
    switch (type) {
    case BodyType::staticBody:
        return b2_staticBody;
    case BodyType::kinematicBody:
        return b2_kinematicBody;
    case BodyType::dynamicBody:
        break;
    }
    return b2_dynamicBody;
}

Color outlineColor(BodyType type) {
    switch (type) {
    case BodyType::staticBody:
        return {0.4f, 0.9f, 0.4f, 1};
    case BodyType::kinematicBody:
        return {0.4f, 0.6f, 1, 1};
    case BodyType::dynamicBody:
        break;
    }
    return {1, 0.6f, 0.2f, 1};
}

} // namespace

struct Physics::State final : b2ContactListener {
    // Bound to the object; tells the world when game code moves or removes it. Detached once its body
    // is gone, so a late call does nothing.
    class Link final : public BodyLink {
    public:
        Link(State* state, std::uint32_t id) : m_state(state), m_id(id) {}
        ~Link() override {
            if (m_state) m_state->dropBody(m_id); // the object was destroyed without being removed
        }
        void objectMoved() override {
            if (m_state) m_state->moveBodyToObject(m_id);
        }
        void objectRemoved() override {
            if (!m_state) return;
            State* state = m_state;
            // The record is there to be found: the paths that take a record away detach its link
            // as well. Listeners go here because the object itself is leaving; removeBody keeps
            // them.
            state->dropListenersOf(state->bodies.at(m_id).object);
            state->dropBody(m_id);
        }
        void detach() { m_state = nullptr; }
        bool belongsTo(const State* state) const { return m_state == state; }
        std::uint32_t id() const { return m_id; }

    private:
        State* m_state;
        std::uint32_t m_id;
    };

    struct Body {
        b2Body* body = nullptr;
        DisplayObject* object = nullptr; // valid while the record exists: the object owns the link
        std::weak_ptr<DisplayObject> weak;
        // Borrowed from the object, which owns it. The link's destructor drops this record, so the
        // pointer does not outlast the link.
        Link* link = nullptr;
        BodyType type = BodyType::dynamicBody;
        bool isSensor = false;
        float sensorReach = 0;       // content units past the box
        float width = 0, height = 0; // content units
        b2Vec2 offset{0, 0};         // box centre in the body's frame, metres
        b2Transform synced;          // the pose last matched with the object
    };
    struct Listener {
        int id;
        std::weak_ptr<DisplayObject> object;
        // Shared, so that tell can keep a function alive while it runs, even if it removes its own
        // listener.
        std::shared_ptr<CollisionListener> fn;
    };
    struct Contact {
        CollisionPhase phase;
        std::uint32_t a, b;
    };
    // The body id lets dropBody find the entries whose joints Box2D destroys along with the body.
    struct TouchJoint {
        b2MouseJoint* joint;
        std::uint32_t body;
    };

    State() {
        world.SetContactListener(this);
        b2BodyDef def;
        // A default definition gives a static body, and without a fixture it touches nothing.
        ground = world.CreateBody(&def);
    }

    ~State() override {
        // Objects may outlive the world, so their links are cut; otherwise a later move or removal
        // would call into a destroyed state.
        for (auto& [id, record] : bodies)
            record.link->detach();
        if (outlines) outlines->removeSelf();
    }

    void BeginContact(b2Contact* contact) override { collect(CollisionPhase::began, contact); }
    void EndContact(b2Contact* contact) override { collect(CollisionPhase::ended, contact); }

    // Runs inside a step, when bodies cannot be created or destroyed, so it only notes the ids.
    // The listeners hear of the contact from dispatch.
    void collect(CollisionPhase phase, b2Contact* contact) {
        const auto a = static_cast<std::uint32_t>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
        const auto b = static_cast<std::uint32_t>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
        // Bodies being destroyed were taken off the list first: their contacts end unseen.
        if (!bodies.contains(a) || !bodies.contains(b)) return;
        pending.push_back({phase, a, b});
    }

    // Null for an object without a link, with a detached one, or with one that belongs to another
    // physics world.
    Body* find(const DisplayObject& object) {
        auto* link = dynamic_cast<Link*>(object.bodyLink().get());
        if (!link || !link->belongsTo(this)) return nullptr;
        auto it = bodies.find(link->id());
        return it == bodies.end() ? nullptr : &it->second;
    }

    // The object, while both it and its body are still there.
    std::shared_ptr<DisplayObject> alive(std::uint32_t id) {
        auto it = bodies.find(id);
        if (it == bodies.end()) return nullptr;
        auto object = it->second.weak.lock();
        return object && !object->isRemoved() ? object : nullptr;
    }

    // Takes the record off the books before Box2D hears of it, so the contacts that end with the
    // body are not queued. A second call for the same id does nothing.
    void dropBody(std::uint32_t id) {
        auto it = bodies.find(id);
        if (it == bodies.end()) return;
        // A copy, since the erase destroys the record that the iterator points to.
        const Body record = it->second;
        bodies.erase(it);
        record.link->detach();
        // The joint pointers are about to become invalid. A handle that the game still holds then
        // finds no entry.
        std::erase_if(touchJoints, [id](const auto& entry) { return entry.second.body == id; });
        // Box2D destroys the body's joints and contacts with it; inside a step that must wait.
        if (world.IsLocked())
            doomed.push_back(record.body);
        else
            world.DestroyBody(record.body);
    }

    // Sweeps out the listeners of objects that no longer exist at the same time.
    void dropListenersOf(const DisplayObject* object) {
        std::erase_if(listeners, [object](const Listener& l) {
            auto owner = l.object.lock();
            return !owner || owner.get() == object;
        });
    }

    void dropAllBodies() {
        // The map is emptied before any body is destroyed, so that collect finds no record for the
        // contacts this ends. The clear is needed because a moved-from map may hold anything.
        auto gone = std::move(bodies);
        bodies.clear();
        touchJoints.clear();
        pending.clear();
        for (auto& [id, record] : gone) {
            record.link->detach();
            // Destroying the link here is harmless, as it was detached on the line before and does
            // not call back.
            if (auto object = record.weak.lock()) object->setBodyLink(nullptr);
            world.DestroyBody(record.body);
        }
    }

    void moveBodyToObject(std::uint32_t id) {
        auto it = bodies.find(id);
        // Box2D does not let a body be placed during a step, so a move made then is not passed on.
        if (it == bodies.end() || world.IsLocked()) return;
        Body& record = it->second;
        const Affine t = record.object->contentTransform();
        record.body->SetTransform(toWorld({t.tx, t.ty}), contentDegrees(t) * radiansPerDegree);
        // A sleeping body would otherwise hang where it was put, without falling or being pushed.
        if (record.type != BodyType::staticBody) record.body->SetAwake(true);
        // Marks the new pose as matched, so that moveObjectsToBodies does not write it back to the
        // object with rounding added.
        record.synced = record.body->GetTransform();
    }

    void moveObjectsToBodies() {
        for (auto& [id, record] : bodies) {
            if (record.type == BodyType::staticBody) continue;
            const b2Transform& now = record.body->GetTransform();
            // An exact comparison is enough: a body that the step did not move has the very same
            // numbers, and its object is then left untouched.
            if (now.p == record.synced.p && now.q.s == record.synced.q.s && now.q.c == record.synced.q.c)
                continue;
            record.synced = now;
            Point position = toContent(now.p);
            float degrees = record.body->GetAngle() / radiansPerDegree;
            if (const Group* parent = record.object->parent()) {
                // The body's pose is in content coordinates and the object's is relative to its
                // parent. With the parent turned 30 degrees and the body 50, the object gets 20.
                position = parent->contentToLocal(position.x, position.y);
                degrees -= contentDegrees(parent->contentTransform());
            }
            record.object->setTransformFromBody(position.x, position.y, degrees);
        }
    }

    // Tells the listeners of one side about the other. The ids are gathered first and each is
    // looked up again before its call, because a listener may add or remove listeners. One added
    // meanwhile does not hear of this contact.
    void tell(CollisionPhase phase, std::uint32_t selfId, std::uint32_t otherId) {
        auto self = alive(selfId);
        if (!self) return;
        listenerIds.clear();
        for (const auto& l : listeners)
            if (l.object.lock() == self) listenerIds.push_back(l.id);
        for (const int listenerId : listenerIds) {
            // Checked again for each listener, since the one before may have removed either object
            // or its body; the rest are then not told.
            auto other = alive(otherId);
            if (!other || !alive(selfId)) return;
            auto it = std::find_if(listeners.begin(), listeners.end(),
                                   [&](const auto& l) { return l.id == listenerId; });
            if (it == listeners.end()) continue;
            auto fn = it->fn; // the list may change while it runs
            CollisionEvent event{phase, self, std::move(other)};
            (*fn)(event);
        }
    }

    void dispatch() {
        // Swapping leaves pending free for contacts that arrive while listeners run; they wait for
        // the next dispatch and do not disturb this loop.
        dispatching.swap(pending);
        for (const Contact& contact : dispatching) {
            // Both sides hear of a contact, each as self with the other one as the partner. If the
            // first call removes an object, the second tells nothing.
            tell(contact.phase, contact.a, contact.b);
            tell(contact.phase, contact.b, contact.a);
        }
        dispatching.clear();
        // Catches listeners of removed objects that had no body, and so no link to report the
        // removal.
        std::erase_if(listeners, [](const Listener& l) {
            auto owner = l.object.lock();
            return !owner || owner->isRemoved();
        });
    }

    // Draws a box over each body at its present pose. Rectangles are reused from call to call:
    // more are made when bodies outnumber them, and spare ones are hidden. Normal mode throws them
    // all away.
    void refreshOutlines() {
        if (drawMode == DrawMode::normal) {
            if (outlines) outlines->removeSelf();
            outlines.reset();
            backdrop.reset();
            outlineBoxes.clear();
            return;
        }
        if (!Runtime::exists()) return;
        Group* top = engine::stage();
        // If the outline group was removed from the stage, its rectangles are of no more use, so
        // the set is built anew.
        if (!outlines || outlines->isRemoved()) {
            outlineBoxes.clear();
            outlines = Group::create(top);
            backdrop = Rect::create(outlines.get(), 0, 0, 1, 1);
            backdrop->setFillColor({0, 0, 0, 1});
        }
        const auto& siblings = top->children();
        // The last child is drawn on top, so the group is inserted again whenever something else
        // has come after it.
        if (siblings.empty() || siblings.back() != outlines) top->insert(outlines);
        // Debug mode blacks out the game behind the boxes; hybrid mode draws them over it.
        backdrop->setVisible(drawMode == DrawMode::debug);
        if (drawMode == DrawMode::debug) {
            const VisibleArea area = display().visibleArea();
            backdrop->setPosition(area.centerX(), area.centerY());
            backdrop->setSize(area.width(), area.height());
        }
        std::size_t used = 0;
        for (const auto& [id, record] : bodies) {
            if (used == outlineBoxes.size()) outlineBoxes.push_back(Rect::create(outlines.get(), 0, 0, 1, 1));
            Rect& box = *outlineBoxes[used++];
            // The offset is stored in the body's frame, so it has to be turned and moved with the
            // body to find the box centre.
            const Point centre = toContent(record.body->GetWorldPoint(record.offset));
            // The reach counts on both sides: a sensor 40 wide with a reach of 5 is drawn 50 wide.
            const float reach = 2 * record.sensorReach;
            Color colour = outlineColor(record.type);
            box.setVisible(true);
            box.setPosition(centre.x, centre.y);
            box.setRotation(record.body->GetAngle() / radiansPerDegree);
            box.setSize(record.width + reach, record.height + reach);
            box.setStroke(colour, 1);
            // Changed after the stroke was set, so the outline stays opaque and only the fill is
            // faint, fainter still for a sensor.
            colour.a = record.isSensor ? 0.1f : 0.3f;
            box.setFillColor(colour);
        }
        for (std::size_t i = used; i < outlineBoxes.size(); ++i)
            outlineBoxes[i]->setVisible(false);
    }

    // Positive y points down the screen, so this gravity pulls downwards.
    b2World world{b2Vec2(0, 9.8f)};
    b2Body* ground = nullptr; // the fixed end of touch joints
    bool running = false;
    std::unordered_map<std::uint32_t, Body> bodies;
    // Counts up and does not take back the id of a dropped body, so an old contact or link does
    // not meet a newer body.
    std::uint32_t nextBodyId = 1;
    std::vector<b2Body*> doomed; // removed during a step, destroyed after it
    std::unordered_map<int, TouchJoint> touchJoints;
    int nextJointId = 1;
    std::vector<Listener> listeners;
    // Starts at 1, so that addCollisionListener can return 0 for a listener it did not take.
    int nextListenerId = 1;
    std::vector<int> listenerIds;
    std::vector<Contact> pending, dispatching;
    DrawMode drawMode = DrawMode::normal;
    std::shared_ptr<Group> outlines;
    std::shared_ptr<Rect> backdrop;
    std::vector<std::shared_ptr<Rect>> outlineBoxes;
};

Physics::Physics() : m_state(std::make_unique<State>()) {}
Physics::~Physics() = default;

void Physics::start() {
    m_state->running = true;
}
void Physics::pause() {
    m_state->running = false;
}
// Goes further than pause: all bodies and touch joints are dropped, while listeners, gravity and
// the draw mode stay.
void Physics::stop() {
    m_state->running = false;
    m_state->dropAllBodies();
}
bool Physics::isRunning() const {
    return m_state->running;
}

void Physics::setGravity(float gx, float gy) {
    m_state->world.SetGravity({gx, gy});
}
Point Physics::gravity() const {
    const b2Vec2 g = m_state->world.GetGravity();
    return {g.x, g.y};
}

// An object has at most one body, so an earlier one is dropped first, along with its touch joints.
// False means that the object was already removed and nothing changed.
bool Physics::addBody(DisplayObject& object, const BodyParams& params) {
    if (object.isRemoved()) return false;
    removeBody(object);
    State& s = *m_state;

    // The box: the object's picture as shown, centred where it is drawn.
    const Affine t = object.contentTransform();
    const Point origin{t.tx, t.ty};
    float width = 0, height = 0;
    Point centre = origin;
    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        if (auto bounds = group->childrenBounds()) {
            width = bounds->width(), height = bounds->height();
            centre = {(bounds->xMin + bounds->xMax) / 2, (bounds->yMin + bounds->yMax) / 2};
        }
    } else {
        // The length of a transformed axis is the scale along it, whatever the rotation: a width
        // of 40 at scale 1.5 gives 60.
        width = object.width() * std::hypot(t.a, t.b);
        height = object.height() * std::hypot(t.c, t.d);
        // Finds the middle of the picture from its anchor: with anchorX 0 and a width of 40, it
        // lies 20 to the right of the origin in the object's own axes.
        centre = t.apply(
            {(0.5f - object.anchorX()) * object.width(), (0.5f - object.anchorY()) * object.height()});
    }
    // A size given in the params wins over the measured one and is taken in content units, without
    // the object's scale.
    width = std::max(params.width.value_or(width), smallestBox);
    height = std::max(params.height.value_or(height), smallestBox);
    const float angle = contentDegrees(t) * radiansPerDegree;
    // The body turns about the object's origin, so the box centre is kept as an offset turned back
    // into the body's frame. For an object at 90 degrees whose centre lies 30 units below its
    // origin, (0, 1) in metres becomes (1, 0).
    const b2Vec2 offset = b2MulT(b2Rot(angle), toWorld({centre.x - origin.x, centre.y - origin.y}));

    const std::uint32_t id = s.nextBodyId++;
    b2BodyDef def;
    def.type = toBox2d(params.type);
    def.position = toWorld(origin);
    def.angle = angle;
    def.fixedRotation = params.isFixedRotation;
    def.gravityScale = params.gravityScale;
    def.allowSleep = params.isSleepingAllowed;
    // Read back in collect, which knows the bodies of a contact only by this id.
    def.userData.pointer = id;
    b2Body* body = s.world.CreateBody(&def);

    b2PolygonShape box;
    // SetAsBox takes half sizes in metres: a width of 60 units is passed as 60 / 2 / 30 = 1.
    box.SetAsBox(width / 2 / unitsPerMetre, height / 2 / unitsPerMetre, offset, 0);
    // A polygon's radius is the skin around it; a sensor's skin is its reach, none by default.
    if (params.isSensor) box.m_radius = std::max(0.0f, params.sensorReach) / unitsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = params.density;
    fixture.friction = params.friction;
    fixture.restitution = params.bounce;
    fixture.isSensor = params.isSensor;
    fixture.filter.categoryBits = params.categoryBits;
    fixture.filter.maskBits = params.maskBits;
    body->CreateFixture(&fixture);

    auto link = std::make_shared<State::Link>(&s, id);
    State::Body record;
    record.body = body;
    record.object = &object;
    record.weak = object.weak();
    record.link = link.get();
    record.type = params.type;
    record.isSensor = params.isSensor;
    record.sensorReach = params.isSensor ? std::max(0.0f, params.sensorReach) : 0;
    record.width = width, record.height = height;
    record.offset = offset;
    record.synced = body->GetTransform();
    // Stored before the object gets the link, so that a call through the link finds its record.
    s.bodies.emplace(id, record);
    object.setBodyLink(std::move(link));
    return true;
}

void Physics::removeBody(DisplayObject& object) {
    State::Body* record = m_state->find(object);
    if (!record) return;
    // Detaches the link as well, so when the object lets go of it on the next line, its destructor
    // has nothing left to drop.
    m_state->dropBody(record->link->id());
    object.setBodyLink(nullptr);
}

bool Physics::hasBody(const DisplayObject& object) const {
    return m_state->find(object) != nullptr;
}
int Physics::bodyCount() const {
    return static_cast<int>(m_state->bodies.size());
}

void Physics::setLinearVelocity(DisplayObject& object, float vx, float vy) {
    // Content units per second: 60 becomes 2 metres per second. An object without a body is
    // ignored.
    if (auto* record = m_state->find(object)) record->body->SetLinearVelocity(toWorld({vx, vy}));
}

Point Physics::getLinearVelocity(const DisplayObject& object) const {
    auto* record = m_state->find(object);
    return record ? toContent(record->body->GetLinearVelocity()) : Point{};
}

void Physics::applyForce(DisplayObject& object, float fx, float fy) {
    // The force is passed on in Box2D's own units, not scaled like positions and velocities. The
    // last argument wakes a sleeping body, which would not move otherwise.
    if (auto* record = m_state->find(object)) record->body->ApplyForceToCenter({fx, fy}, true);
}

// Pulls the object towards a point with a soft spring. An empty handle comes back if the object
// has no dynamic body or a step is under way.
JointHandle Physics::createTouchJoint(DisplayObject& object, float x, float y) {
    State& s = *m_state;
    auto* record = s.find(object);
    if (!record || record->type != BodyType::dynamicBody || s.world.IsLocked()) return {};
    const b2Vec2 g = s.world.GetGravity();
    // Without gravity the weight would be 0 and the joint could not pull, so 9.8 is used then. A
    // mass of 2 under a gravity of 9.8 weighs 19.6, which allows a force of up to 19600.
    const float weight = record->body->GetMass() * (g.Length() > 0 ? g.Length() : 9.8f);
    b2MouseJointDef def;
    def.bodyA = s.ground;
    def.bodyB = record->body;
    // The first target also fixes the spot on the body that is held; setTarget later moves the
    // goal, not the hold.
    def.target = toWorld({x, y});
    def.maxForce = touchForceTimesWeight * weight;
    b2LinearStiffness(def.stiffness, def.damping, touchFrequency, touchDamping, def.bodyA, def.bodyB);
    record->body->SetAwake(true);
    auto* joint = static_cast<b2MouseJoint*>(s.world.CreateJoint(&def));
    const int id = s.nextJointId++;
    s.touchJoints.emplace(id, State::TouchJoint{joint, record->link->id()});
    return {id};
}

// A handle whose joint went with its body finds no entry, and the call does nothing.
void Physics::setTarget(JointHandle joint, float x, float y) {
    auto it = m_state->touchJoints.find(joint.id);
    if (it != m_state->touchJoints.end()) it->second.joint->SetTarget(toWorld({x, y}));
}

void Physics::removeJoint(JointHandle joint) {
    auto it = m_state->touchJoints.find(joint.id);
    if (it == m_state->touchJoints.end() || m_state->world.IsLocked()) return;
    m_state->world.DestroyJoint(it->second.joint);
    m_state->touchJoints.erase(it);
}

bool Physics::hasJoint(JointHandle joint) const {
    return m_state->touchJoints.contains(joint.id);
}

// The object needs no body yet; its listener starts to hear contacts once it has one. The list
// refers to the object weakly and does not keep it alive.
int Physics::addCollisionListener(DisplayObject& object, CollisionListener listener) {
    if (object.isRemoved() || !listener) return 0;
    const int id = m_state->nextListenerId++;
    m_state->listeners.push_back(
        {id, object.weak(), std::make_shared<CollisionListener>(std::move(listener))});
    return id;
}

void Physics::removeCollisionListener(int id) {
    std::erase_if(m_state->listeners, [id](const auto& l) { return l.id == id; });
}

void Physics::setDrawMode(DrawMode mode) {
    m_state->drawMode = mode;
    // Done at once, so the change shows without waiting for the next update.
    m_state->refreshOutlines();
}

// An unknown name leaves the mode as it was and returns false.
bool Physics::setDrawMode(std::string_view mode) {
    if (mode == "normal")
        setDrawMode(DrawMode::normal);
    else if (mode == "hybrid")
        setDrawMode(DrawMode::hybrid);
    else if (mode == "debug")
        setDrawMode(DrawMode::debug);
    else
        return false;
    return true;
}

DrawMode Physics::drawMode() const {
    return m_state->drawMode;
}

// The order matters. Bodies dropped during the step are destroyed as soon as it is over, and
// objects are moved before listeners run, so that these see the new positions. Outlines come last,
// to show what the listeners changed. While paused, nothing moves, but queued contacts are still
// told and the outlines still follow.
void Physics::update(double) {
    State& s = *m_state;
    if (s.running) {
        s.world.Step(stepSeconds, velocityIterations, positionIterations);
        for (b2Body* body : s.doomed)
            s.world.DestroyBody(body);
        s.doomed.clear();
        s.moveObjectsToBodies();
    }
    s.dispatch();
    s.refreshOutlines();
}

} // namespace engine
