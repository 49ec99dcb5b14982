#pragma once
// Shape tests against collision instances, bodies and the terrain. They
// refine in stages (bounding sphere, part spheres, root boxes, box tree,
// triangles); the mode says how deep to go:
//
//   mode  instance test stops at     body test stops at
//   0     its bounding sphere        the body's bounding sphere
//   1     its world root box         the nearest part's bounding sphere
//   2     triangles of the box tree  the root box of the first part met
//   3+    triangles of the box tree  triangles of the parts' box trees
//
// Every test returns true on a hit and fills the record only then. Leaves
// report the first listed triangle that is hit, not the nearest. Segment
// tests always skip back faces; their trailing int only mirrors the ray
// tests' front-faces-only flag. A disabled body or instance is never hit.
#include <list>
#include <vector>

#include "core/math/primitives.h"
#include "physics/hit_record.h"

struct BoxNode;
class CollisionInstance;
class CollisionBody;

bool IntersectSegmentBoxTree(const LineSegment& segment, CollisionInstance& instance, BoxNode* node, HitRecord* hit);
bool IntersectRayBoxTree(const Ray& ray, CollisionInstance& instance, BoxNode* node, HitRecord* hit,
                         bool frontFacesOnly);
bool IntersectLineBoxTree(const Ray& line, CollisionInstance& instance, BoxNode* node, HitRecord* hit);

bool IntersectSegmentCollisionInstance(const LineSegment& segment, CollisionInstance* instance, HitRecord* hit,
                                       int mode, int frontFacesOnly = 1);
bool IntersectRayCollisionInstance(const Ray& ray, CollisionInstance* instance, HitRecord* hit, int mode,
                                   int frontFacesOnly);
bool IntersectLineCollisionInstance(const Ray& line, CollisionInstance* instance, HitRecord* hit, int mode);
// Each instance in order with mode 2; the first hit wins.
bool IntersectLineInstanceList(const Ray& line, const std::list<CollisionInstance*>& instances, HitRecord* hit);

// Body tests write detail = the hit part's ModelNode and detailKind 7 once
// they get down to a part (the ray test writes only point and normal).
bool IntersectSegmentBody(const LineSegment& segment, CollisionBody* body, HitRecord* hit, int mode,
                          int frontFacesOnly = 1);
bool IntersectRayBody(const Ray& ray, CollisionBody* body, HitRecord* hit, int mode, int frontFacesOnly);
// The instance's bounding sphere against the body; writes only detail.
bool IntersectInstanceBody(CollisionInstance* instance, CollisionBody* body, HitRecord* hit, int mode);
// Writes detail (a part of the first body) and object (a part of the second).
bool IntersectBodyBody(CollisionBody* first, CollisionBody* second, HitRecord* hit, int mode);
// Appends a record for every part whose root box the sphere touches; true
// when the list is not empty afterwards.
bool CollectSphereBodyHits(const Sphere& sphere, CollisionBody* body, std::list<HitRecord>& hits);
bool IntersectSphereBody(const Sphere& sphere, CollisionBody* body, HitRecord* hit);
bool IntersectSphereInstance(const Sphere& sphere, CollisionInstance* instance, HitRecord* hit);
bool TestInstanceInstance(CollisionInstance* a, CollisionInstance* b, bool boxes);

// The sphere against the box grown by its radius: the face normal where a
// ray from behind the sphere towards its centre (along reference point ->
// centre) leaves the grown box, and the depth along it. The ray starts the
// radius behind the centre, or `back` when that is more: a step longer than
// the radius would otherwise start it inside the box, past the face the
// sphere came through.
bool SphereBoxContact(const OrientedBox& box, const Sphere& sphere, const Vector3& reference, Vector3* normal,
                      float* depth, float back = 0.0f);

// The terrain, given as its segment collision instances in segment order.
// The segment test tries them in order with mode 2 and reports the first
// that is hit; the ray test is the terrain's full ray cast (every enabled
// segment, the nearest hit) with back faces skipped when cullBackFaces is
// non-zero.
bool IntersectSegmentTerrain(const LineSegment& segment, std::vector<CollisionInstance>& terrainSegments,
                             HitRecord* hit, int frontFacesOnly);
bool IntersectRayTerrain(const Ray& ray, std::vector<CollisionInstance>& terrainSegments, HitRecord* hit,
                         int cullBackFaces);
