-- Checks for the script API tests: each failed check adds a line to `failures`, which the test
-- reads once the script has run, so one run shows every broken case.
failures = {}

local function show(value)
  if type(value) ~= "table" then return tostring(value) end
  local parts = {}
  for i = 1, #value do parts[i] = show(value[i]) end
  return "{" .. table.concat(parts, ", ") .. "}"
end

function pack(...) return {n = select("#", ...), ...} end

local function fail(what, actual, expected)
  failures[#failures + 1] = what .. ": got " .. show(actual) .. ", expected " .. show(expected)
end

-- Numbers compare exactly; tables by their shown contents.
local function same_value(a, b)
  if type(a) == "table" and type(b) == "table" then return show(a) == show(b) end
  return a == b
end

-- A single value, or a whole result list made by pack: count and values, in order.
function expect(what, actual, expected)
  if type(expected) ~= "table" then
    if actual ~= expected then fail(what, actual, expected) end
    return
  end
  local same = actual.n == #expected
  for i = 1, #expected do same = same and same_value(actual[i], expected[i]) end
  if not same then fail(what, actual, expected) end
end

-- A list whose order is not promised.
function expect_set(what, actual, expected)
  local sorted = {}
  for i = 1, #actual do sorted[i] = actual[i] end
  table.sort(sorted)
  local wanted = {}
  for i = 1, #expected do wanted[i] = expected[i] end
  table.sort(wanted)
  local same = #sorted == #wanted
  for i = 1, #wanted do same = same and sorted[i] == wanted[i] end
  if not same then fail(what, actual, expected) end
end
