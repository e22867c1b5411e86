// Passes a position and a colour on.   s[0:3] the vertices, of eight floats each

  buffer_load_format_xyzw v[4:7], v0, s[0:3], 0 idxen
  buffer_load_format_xyzw v[8:11], v0, s[0:3], 0 idxen offset:16
  s_waitcnt vmcnt(0)
  exp pos0 v4, v5, v6, v7 done
  exp param0 v8, v9, v10, v11
  s_endpgm
