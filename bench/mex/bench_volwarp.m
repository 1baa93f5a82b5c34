function bench_volwarp(datadir)
  % Times volWarpSample on 10^6 points in a 256^3 uint8 volume: the first call (volume and
  % points copied in) and the call that reuses the kept ones. Writes the volume and the points
  % as raw files for the map_coordinates peer and prints one JSON line per measurement.
  n = 256;
  count = 1e6;
  repeats = 7;
  rand('seed', 256);
  % A smooth volume with some texture, like an anatomy: a blob plus noise.
  [x, y, z] = ndgrid(single(1:n));
  r = sqrt((x - 128).^2 + (y - 120).^2 / 1.3 + (z - 136).^2 / 0.8);
  V = uint8(max(0, min(255, 200 - 1.2 * r + 20 * rand(n, n, n, 'single'))));
  clear x y z r
  % Points over the whole volume, a few outside.
  P = [1 + 255.5 * rand(2, count); -0.5 + 257 * rand(1, count)];

  write_raw(fullfile(datadir, 'volwarp_volume.u8'), V, 'uint8');
  write_raw(fullfile(datadir, 'volwarp_points.f64'), P, 'double');

  % First and reuse calls alternate, so both see the same load on the machine.
  first = Inf;
  reuse = Inf;
  for k = 1:repeats
    clear volWarpSample
    tic;
    out = volWarpSample(V, P);
    first = min(first, toc);
    tic;
    again = volWarpSample(uint8([]), []);
    reuse = min(reuse, toc);
  end
  if !isequal(out, again)
    error('bench_volwarp: the reuse call sampled other values');
  end
  write_raw(fullfile(datadir, 'volwarp_samples.u8'), out, 'uint8');
  printf('{"name": "mex_volWarpSample_first", "seconds": %.9g, "points": %d}\n', first, count);
  printf('{"name": "mex_volWarpSample_reuse", "seconds": %.9g, "points": %d}\n', reuse, count);
end

function write_raw(path, data, precision)
  fid = fopen(path, 'wb');
  if fid < 0
    error('bench_volwarp: cannot write %s', path);
  end
  fwrite(fid, data, precision);
  fclose(fid);
end
