-- The twin of arithmetic.ov: the same values computed by Lua, printed the
-- same way (integer division and remainder truncate toward zero there).
local function tdiv(a, b)
  local q = math.abs(a) // math.abs(b)
  if (a >= 0) == (b >= 0) then return q end
  return -q
end
local function tmod(a, b) return a - tdiv(a, b) * b end
local function num(v)
  if math.type(v) == "float" and v == math.floor(v) then return tostring(math.floor(v)) end
  return tostring(v)
end
local function bool(v) if v then return "True" end return "False" end
local a, b = 17, 5
print(a + b .. " " .. a - b .. " " .. a * b .. " " .. tdiv(a, b) .. " " .. tmod(a, b))
print(num(a / 2.0))
print(tdiv(-a, b) .. " " .. tmod(-a, b))
print(2 + 3 * 4 - tdiv(6, 2))
print((1 << 10) .. " " .. (255 & 15) .. " " .. (8 | 3) .. " " .. (6 ~ 3) .. " " .. (~5))
print(num(7.0 / 2) .. " " .. math.tointeger(math.floor(7.9)) .. " " .. (tonumber("42") + 1))
local total = 0
for i = 1, 10 do total = total + i * i end
print(total)
local x = 1.5
x = x * 4
x = x - 1
print(num(x))
print(bool(10 > 3 and 2 >= 2) .. " " .. bool(1 == 1.0) .. " " .. bool(not (3 < 2)))
