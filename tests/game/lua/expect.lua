-- Shared by the game's Lua test scripts: expect(what, want, ...) compares every result of a
-- call with the packed list `want` (made with r(...)) and collects a line per mismatch into the
-- global "failures".
failures = ""

function r(...) return {n = select('#', ...), ...} end

local function show(t)
  local parts = {}
  for i = 1, t.n do parts[#parts + 1] = tostring(t[i]) end
  return "(" .. table.concat(parts, ", ") .. ")"
end

function expect(what, want, ...)
  local got = r(...)
  local same = got.n == want.n
  for i = 1, want.n do same = same and got[i] == want[i] end
  if not same then
    failures = failures .. what .. ": got " .. show(got) .. ", want " .. show(want) .. "\n"
  end
end

function expectList(what, want, list)
  expect(what, r(table.unpack(want)), table.unpack(list or {}))
end
