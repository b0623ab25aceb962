-- Level pieces for the joint, query and projectile scripts, all of actor 0 of area `env`.

function near(what, actual, expected, tolerance)
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    expect(what, actual, "within " .. tolerance .. " of " .. expected)
  end
end

-- A dynamic ball of radius 0.5 and mass 1, in the world.
function ball(ob, x, y)
  CppCreateCollisionZorvel(env, 0, ob, x, y, 0, 1, 0.5)
  CppAddCircleToCollision(env, 0, ob, 0.5, 0, 0.5, 0, 0)
  CppEnableCollision(env, 0, ob)
end

-- A static box of the given size centred at (x, y), in the world.
function wall(ob, x, y, width, height)
  CppCreateStaticCollisionZorvel(env, 0, ob, x, y, 0, 0, 0)
  CppAddBoxToCollision(env, 0, ob, width, height, 0, 0.5)
  CppEnableCollision(env, 0, ob)
end

function distance(a, b)
  local ax, ay = CppGetPositionCollision(env, 0, a)
  local bx, by = CppGetPositionCollision(env, 0, b)
  return math.sqrt((ax - bx) ^ 2 + (ay - by) ^ 2)
end
