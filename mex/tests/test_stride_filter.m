function test_stride_filter()
  % strideFilterVol: result sizes and values against convn with the flipped filter, frame by
  % frame for 4-D stacks, and its messages in their order.
  rand('seed', 11);
  against_convn();
  refusals();
  size_notice();
  printf('test_stride_filter: all passed\n');
end

function against_convn()
  % {image size, filter size, step ([] for the default), expected result size}
  cases = {
    [10 10],      [3 3],       [2 2 1], [4 4]
    [9 8 7],      [3 2 4],     [],      [7 7 4]
    [9 8 7],      [3 2 4],     [2 3 2], [4 3 2]
    [9 8 7],      [9 8 7],     [5 5 5], [1 1]
    [6 7 5 3],    [2 3 2 3],   [1 2 1], [5 3 4 3]
    [6 7 5 2],    [2 3 1 3],   [3 1 2], [2 5 3 2]   % a spare filter frame is not read
    [12 1 5],     [4 1 2],     [3 1 1], [3 1 4]
  };
  for c = 1:rows(cases)
    [isize, fsize, step, expected_size] = cases{c, :};
    I = rand(isize);
    F = rand(fsize) - 0.5;
    if isempty(step)
      res = strideFilterVol(I, F);
      step = [1 1 1];
    else
      res = strideFilterVol(I, F, step);
    end
    frames = size(I, 4);
    expected = [];
    for t = 1:frames
      full = convn(I(:, :, :, t), flip(flip(flip(F(:, :, :, t), 1), 2), 3), 'valid');
      expected(:, :, :, t) = full(1:step(1):end, 1:step(2):end, 1:step(3):end);
    end
    label = sprintf('case %d', c);
    expect_near([label ' size'], size(res), expected_size);
    expect_near(label, res, expected, 1e-12);
  end
  % Steps are truncated toward zero.
  I = rand(7, 6, 5);
  F = rand(2, 2, 2);
  expect_near('truncated steps', strideFilterVol(I, F, [2.9 1.5 3.99]), ...
              strideFilterVol(I, F, [2 1 3]));
end

function refusals()
  img = ones(4, 4);
  flt = ones(2, 2);
  % {message, arguments...}; the first failing check reports.
  cases = {
    'requres at least 2 args.', {img}
    'IMAGE arg must be a non-sparse double float matrix.', {single(img), flt}
    'IMAGE arg must be a non-sparse double float matrix.', {complex(img, 1), flt}
    'IMAGE arg must be a non-sparse double float matrix.', {sparse(img), flt}
    'IMAGE arg must be a non-sparse double float matrix.', {int8(img), single(flt)}
    'IMAGE arg must be a non-sparse double float matrix.', {{img}, flt}
    % the interpreter drops an error's closing line end
    "\n The IMAGE must have 2-4 dimensions! ", {ones(2, 2, 2, 2, 2), flt}
    'FILTER arg must be non-sparse double float matrix.', {img, single(flt)}
    'FILTER arg must be non-sparse double float matrix.', {img, sparse(flt)}
    'FILTER arg must be non-sparse double float matrix.', {img, complex(flt, 1), [0 0 0]}
    'FILTER dimensions larger than IMAGE dimensions.', {img, ones(5, 1), [0 0 0]}
    'FILTER dimensions larger than IMAGE dimensions.', {ones(4, 4, 2), ones(2, 2, 3)}
    'FILTER dimensions larger than IMAGE dimensions.', {img, ones(2, 2, 2)}
    'FILTER must have a frame for every IMAGE frame.', {ones(4, 4, 1, 3), ones(2, 2, 1, 2)}
    'STEP arg must be a double float matrix.', {img, flt, single([1 1 1])}
    'STEP arg must be a double float matrix.', {img, flt, sparse([1 1 1])}
    'STEP vector must contain three elements.', {img, flt, [1 1]}
    'STEP vector must contain three elements.', {img, flt, ones(2, 2)}
    'STEP values must be greater than zero.', {img, flt, [1 0 1]}
    'STEP values must be greater than zero.', {img, flt, [1 1 0.5]}
    'STEP values must be greater than zero.', {img, flt, [-2 1 1]}
    'STEP values must be greater than zero.', {img, flt, [1 NaN 1]}
  };
  for c = 1:rows(cases)
    expect_error('strideFilterVol', cases{c, 1}, cases{c, 2}{:});
  end
end

function size_notice()
  % Before refusing a filter larger than the image the sizes are printed; a valid call prints
  % nothing.
  printed = evalc('try strideFilterVol(ones(10, 4, 1, 2), ones(3, 5, 1, 2)); catch; end');
  if !strcmp(printed, "Filter: [3 5 1 2], Image: [10 4 1 2]\n")
    error('size notice: got "%s"', printed);
  end
  printed = evalc('strideFilterVol(ones(10, 4), ones(3, 4));');
  if !isempty(printed)
    error('a valid call printed "%s"', printed);
  end
end
