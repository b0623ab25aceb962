-- Queries asked for object 0, a static body far above the level. Objects 1 to 3 are static
-- 2 x 2 boxes centred at x = 10, 20, 30 on y = 0; object 4 carries two circles around (50, 0).

wall(0, 0, 100, 1, 1)
for ob = 1, 3 do wall(ob, 10 * ob, 0, 2, 2) end
CppCreateStaticCollisionZorvel(env, 0, 4, 50, 0, 0, 0, 0)
CppAddCircleToCollision(env, 0, 4, 0.5, 0, 0.5, -1, 0)
CppAddCircleToCollision(env, 0, 4, 0.5, 0, 0.5, 1, 0)
CppEnableCollision(env, 0, 4)

-- A segment through the three boxes: one record per box, on its near face, facing the segment.
local hits = CppGetSegmentQueryIntersections(env, 0, 0, 0, 0, 40, 0)
expect("segment hits", hits.numHits, 3)
local byObject = {}
for i = 1, hits.numHits do
  local hit = hits[i]
  expect("segment hit's actor", hit.actIndex, 0)
  byObject[hit.obIndex] = hit
end
for ob = 1, 3 do
  local hit = byObject[ob] or {}
  near("hit x of box " .. ob, hit.pointX, 10 * ob - 1, 1e-4)
  near("hit y of box " .. ob, hit.pointY, 0, 1e-4)
  near("normal x of box " .. ob, hit.normX, -1, 1e-4)
  near("normal y of box " .. ob, hit.normY, 0, 1e-4)
end
local again = CppGetSegmentQueryIntersections(env, 0, 0, 0, 0, 40, 0)
expect("a fresh table per call", again ~= hits and again.numHits, 3)

-- The first hit from either end, with its object.
local first = pack(CppGetSegmentQueryIntersectionFirst(env, 0, 0, 0, 0, 40, 0))
expect("first hit's object", pack(first.n, first[5], first[6]), {6, 0, 1})
near("first hit x", first[1], 9, 1e-4)
near("first hit normal x", first[3], -1, 1e-4)
local back = pack(CppGetSegmentQueryIntersectionFirst(env, 0, 0, 40, 0, 0, 0))
expect("first hit from the far end", pack(back.n, back[6]), {6, 3})
near("far end hit x", back[1], 31, 1e-4)
near("far end normal x", back[3], 1, 1e-4)

-- Empty space: an empty segment table, no first hit.
local none = pack(CppGetSegmentQueryIntersections(env, 0, 0, 0, 50, 40, 50))
expect("empty segment table", pack(none.n, none[1].numHits, next(none[1], "numHits") == nil), {1, 0, true})
expect("no first hit", pack(CppGetSegmentQueryIntersectionFirst(env, 0, 0, 0, 50, 40, 50)), {})

-- The query filters with the querying body's layers.
CppDisableAllLayersCollision(env, 0, 0)
expect("no layer, no hit", CppGetSegmentQueryIntersections(env, 0, 0, 0, 0, 40, 0).numHits, 0)
CppEnableAllLayersCollision(env, 0, 0)

-- Nearest points: from (14, 0) box 1 is 3 away and box 2 is 5 away; the closest is box 1.
local points = CppGetPointQuery(env, 0, 0, 14, 0, 10)
expect("point hits", points.numHits, 2)
local closest
for i = 1, points.numHits do
  if not closest or points[i].dis < closest.dis then closest = points[i] end
end
closest = closest or {}
expect("closest object", pack(closest.actIndex, closest.obIndex), {0, 1})
near("closest point x", closest.pointX, 11, 1e-4)
near("closest point y", closest.pointY, 0, 1e-4)
near("closest distance", closest.dis, 3, 1e-4)
-- Two parts of one object give two entries with its address.
local parts = CppGetPointQuery(env, 0, 0, 50, 0, 2)
expect("two parts", pack(parts.numHits, parts[1].obIndex, parts[2].obIndex), {2, 4, 4})
near("part distance", parts[1].dis, 0.5, 1e-4)
expect("nothing near", pack(CppGetPointQuery(env, 0, 0, 50, 50, 1)), {})

-- Box query: the pair table starts at key 0.
local box = CppGetAABBQuery(env, 0, 0, 8, -2, 12, 2)
expect("box pair", pack(box[0], box[1], box.numHits, box[2] == nil), {0, 1, 1, true})
local two = CppGetAABBQuery(env, 0, 0, 8, -2, 22, 2)
expect("two pairs", two.numHits, 2)
expect_set("two pairs' objects", {two[1], two[3]}, {1, 2})
expect("box over nothing", pack(CppGetAABBQuery(env, 0, 0, 60, 60, 70, 70)), {})

-- Shape queries: object 5's part 0 lies over nothing and its part 1 over box 2.
CppCreateCollisionZorvel(env, 0, 5, 20, 10, 0, 1, 1)
CppAddCircleToCollision(env, 0, 5, 0.5, 0, 0.5, 0, 0)
CppAddCircleToCollision(env, 0, 5, 0.5, 0, 0.5, 0, -10)
CppEnableCollision(env, 0, 5)
local shape = CppGetShapeQuery(env, 0, 5, 1.9)
expect("component index 1.9 reads as index 1", pack(shape[0], shape[1], shape.numHits), {0, 2, 1})
expect("part 0 touches nothing", pack(CppGetShapeQuery(env, 0, 5, 0)), {})
local all = CppGetShapeQueryAllComponents(env, 0, 5) or {}
expect("every part is asked", pack(all[0], all[1], all.numHits), {0, 2, 1})

-- Contacts of the last step: a ball resting on a floor.
wall(6, 0, -50, 10, 2)
ball(7, 0, -48)
expect("no contact before a step", pack(CppGetContactQuery(env, 0, 7)), {})
StepPhysics(env, 30)
local contact = CppGetContactQuery(env, 0, 7) or {}
expect("resting on the floor", pack(contact[0], contact[1], contact.numHits), {0, 6, 1})

-- Values the world cannot take are refused.
expect("NaN segment", pack(CppGetSegmentQueryIntersections(env, 0, 0, 0 / 0, 0, 40, 0)), {})
expect("infinite radius", pack(CppGetPointQuery(env, 0, 0, 14, 0, math.huge)), {})
expect("huge part index", pack(CppGetShapeQuery(env, 0, 5, 1e30)), {})

-- Segments far longer than the world still end, with the answers of a segment over the level.
local long = CppGetSegmentQueryIntersections(env, 0, 0, -1e5, 0, 1e5, 0)
expect("a segment across the whole world", long.numHits, CppGetSegmentQueryIntersections(env, 0, 0, -100, 0, 100, 0).numHits)
local farFirst = pack(CppGetSegmentQueryIntersectionFirst(env, 0, 0, -1e5, 0, 1e5, 0))
expect("its first hit", pack(farFirst.n, farFirst[6]), {6, 1})
expect("one of any length", type(CppGetSegmentQueryIntersections(env, 0, 0, -3e38, 0, 3e38, 3e38)), "table")
