-- Run by ardour7-lua: a factory preset chosen through Ardour's own preset call.
--   preset.lua WORK TYPE ID PRESET CONTROLS
-- A new session in WORK/session with the plug-in (TYPE is Ardour's plug-in type,
-- ID what Ardour knows it by) on a stereo track; PRESET, a preset's label, loaded
-- with load_preset; then the first CONTROLS control inputs as Ardour reads them,
-- one "control N = VALUE" line each, and the session saved.
local work, ptype, id, label = arg[1], arg[2], arg[3], arg[4]
local controls = tonumber(arg[5])
assert(work and ARDOUR.PluginType[ptype] and id and label and controls, "bad arguments")

local s = create_session(work .. "/session", "pelta", 44100)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Pelta", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local processor = ARDOUR.LuaAPI.new_plugin(s, id, ARDOUR.PluginType[ptype], "")
assert(not processor:isnil(), "Ardour knows no " .. ptype .. " plug-in " .. id)
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "cannot insert the plug-in")
local plugin = processor:to_insert():plugin(0)
local preset = plugin:preset_by_label(label)
assert(preset, "Ardour lists no preset " .. label)
assert(plugin:load_preset(preset), "load_preset " .. label .. " failed")
print("preset: " .. label)
for n = 0, controls - 1 do
  print("control " .. n .. " = " .. string.format("%.9g", ARDOUR.LuaAPI.get_processor_param(processor, n)))
end
assert(s:save_state("", false, false, false, false, false) == 0, "save failed")
close_session()
