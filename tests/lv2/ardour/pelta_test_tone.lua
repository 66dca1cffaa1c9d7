ardour {
	["type"]    = "dsp",
	name        = "Pelta Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Pelta",
	description = [[Two sines locked to the transport position, so that every render of a range is the same]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 44100
function dsp_init (r) rate = r end

function dsp_run (ins, outs, n_samples)
	local start = Session:transport_sample ()
	local left, right = outs[1]:array (), outs[2]:array ()
	for i = 1, n_samples do
		local t = (start + i - 1) / rate
		local envelope = (math.floor (t * 4) % 2 == 1) and 0.9 or 0.05
		left[i] = envelope * math.sin (2 * math.pi * 110 * t)
		right[i] = envelope * math.sin (2 * math.pi * 173 * t)
	end
end
